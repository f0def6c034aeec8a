#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/anim/Animator.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/NavMesh.h"
#include "toolkit/graph/KGraph.h"

namespace Kest {

// A crowd's settings: the graph whose nodes are spawn points and destinations.
class KCrowdNPCModule : public platform::Component {
public:
    bool initialized = false;
    platform::Ref<KGraphObject> peopleGraph;
    int32_t noOfPeople = 0;
    int32_t lastnode = 0;
    // 0 or more: only the nodes of that weight are used.
    int32_t visibleNodeWeight = -1;

    platform::Vector3 GetRandomNPCGraphPosition();
    void Initialize() { initialized = true; }
    void Deinitialize() { initialized = false; }
};

// One walking character: a navigation-mesh agent that reports its arrivals.
class KCrowdNPC : public platform::Component {
public:
    platform::Ref<platform::NavMeshAgent> agent;
    platform::Ref<platform::Collider> collider;
    std::function<void(KCrowdNPC*)> onArrived;
    bool canWalk = false;
    bool initialized = false;
    platform::TaskHandle walker;

    virtual void Initialize();
    // Steering along the agent's wish; the agent moves this kind itself.
    virtual void Move(platform::Vector3 direction);

    void SetDestination(platform::Vector3 point);
    void Warp(platform::Vector3 point);
    void DestroySelf();

private:
    platform::FrameTask WatchArrival();
};

// A character moved by its animator's root motion: it steers by turning and
// setting "Forward" and "Turn", and the agent follows where the walk takes it.
class KCrowdAnimatorAgent : public KCrowdNPC, public platform::AnimatorMoveReceiver {
public:
    float m_MovingTurnSpeed = 90;
    float m_StationaryTurnSpeed = 180;
    float m_MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    platform::Ref<platform::Animator> m_Animator;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    std::string forwardAnimString = "Forward";
    std::string turnAnimString = "Turn";
    int forwardAnimHash = 0;
    int turnAnimHash = 0;
    float animatorChangeSpeed = 0.1f;

    void Initialize() override;
    void Move(platform::Vector3 direction) override;
    void OnAnimatorMove() override;
};

// Fills a scene with characters at random graph nodes and keeps sending each
// one on to another random node when it arrives.
class KCrowdController : public platform::Component {
public:
    platform::Ref<platform::Transform> populationParent;
    // Each template's root holds a KCrowdNPC.
    std::vector<std::shared_ptr<platform::ObjectTemplate>> peopleTemplates;
    std::vector<platform::Ref<KCrowdNPC>> agents;
    platform::Ref<KCrowdNPCModule> settings;
    // Characters walk through each other instead of round.
    bool selfGhost = true;
    platform::TaskHandle ApopulatorIE;

    void Populate(KCrowdNPCModule* newSettings);
    void ClearAll(std::function<void()> onEnd);
    void Replace(KCrowdNPCModule* newSettings);
    // The Count characters nearest the target, nearest first.
    std::vector<KCrowdNPC*> GetClosestTo(platform::Vector3 target, int Count) const;
    // The nearest character farther than `distance`; none (and said) when there is none.
    KCrowdNPC* GetFarEnough(platform::Vector3 target, float distance) const;
    // None (and said) for an empty crowd.
    KCrowdNPC* GetRandomPeson() const;

protected:
    // With settings already set (a scene's), the crowd spawns as it is made.
    void Awake() override;

private:
    platform::FrameTask Spawn();
    platform::FrameTask ClearAfter(std::function<void()> onEnd);
    void OnArrived(KCrowdNPC* npc);
};

}  // namespace Kest
