/*
 * Fills a scene with walkers at random graph nodes and keeps them moving. A spawning task makes
 * the characters, prepares them and gives each a first destination; a watching task on each
 * character then reports its arrival, and the controller answers with another node. ClearAll stops
 * the spawning and destroys the crowd a second later, and Replace chains that with a new Populate.
 * References in the agents list can go empty, so the queries skip those.
 */
#include "toolkit/graph/KCrowd.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Kest {

using platform::Vector3;

// ---------------------------------------------------------------- KCrowdNPCModule

Vector3 KCrowdNPCModule::GetRandomNPCGraphPosition() {
    KGraphObject* g = peopleGraph.get();
    if (!g) return {};
    // lastnode is passed by reference and belongs to the settings, so it records the node last
    // handed to anyone in the crowd, not the one a given walker stands on.
    if (visibleNodeWeight < 0) return g->graph.GetRandomNode(lastnode);
    return g->graph.GetRandomNodeWithWeight(static_cast<float>(visibleNodeWeight));
}

// ---------------------------------------------------------------- KCrowdNPC

void KCrowdNPC::Initialize() {
    agent.Reset(gameObject()->GetComponent<platform::NavMeshAgent>());
    collider.Reset(gameObject()->GetComponent<platform::Collider>());
    if (agent) {
        agent->updatePosition = true;
        agent->updateRotation = true;
    }
    canWalk = true;
    initialized = true;
}

void KCrowdNPC::Move(Vector3) {}

void KCrowdNPC::SetDestination(Vector3 point) {
    // A refused destination changes nothing else: canWalk and a watcher already running stay as
    // they were.
    if (!agent || !agent->SetDestination(point)) {
        platform::Debug::LogError("Destination set: Failed", this);
        return;
    }
    canWalk = true;
    // The old watcher must end first, or two of them would report the same arrival.
    StopCoroutine(walker);
    walker = StartCoroutine(WatchArrival());
}

platform::FrameTask KCrowdNPC::WatchArrival() {
    // Neither Move nor the arrival test runs in the first second, so even a destination underfoot
    // is reported only after it.
    co_await platform::WaitForSeconds{1};
    for (;;) {
        while (canWalk) {
            platform::NavMeshAgent* a = agent.get();
            if (!a) co_return;
            if (a->hasPath() && a->remainingDistance() < a->stoppingDistance) break;
            Move(a->desiredVelocity());
            co_await platform::NextFrame{};
        }
        // Clearing canWalk from outside ends the watch without reporting an arrival.
        if (!canWalk) co_return;
        co_await platform::NextFrame{};
        // The path is checked again a frame after the distance test passed. If it is gone by then,
        // the outer loop goes back to watching instead of reporting.
        if (agent && agent->hasPath()) {
            // This must precede onArrived: the callback may call SetDestination, which sets
            // canWalk to true for the next trip, and clearing it afterwards would end the new
            // watcher.
            canWalk = false;
            Move({});
            if (onArrived) onArrived(this);
            co_return;
        }
    }
}

void KCrowdNPC::Warp(Vector3 point) {
    if (agent) agent->Warp(point);
}

void KCrowdNPC::DestroySelf() {
    StopCoroutine(walker);
    platform::Object::Destroy(gameObject());
}

// ---------------------------------------------------------------- KCrowdAnimatorAgent

void KCrowdAnimatorAgent::Initialize() {
    // The base call comes first because it finds the agent and turns both update flags on, which
    // the next step reverses.
    KCrowdNPC::Initialize();
    // The walk moves the character; the agent keeps to where it went.
    if (agent) agent->updatePosition = false, agent->updateRotation = false;
    m_Animator.Reset(gameObject()->GetComponent<platform::Animator>());
    if (m_Animator) m_Animator->applyRootMotion = true;
    forwardAnimHash = platform::Animator::StringToHash(forwardAnimString);
    turnAnimHash = platform::Animator::StringToHash(turnAnimString);
}

void KCrowdAnimatorAgent::Move(Vector3 direction) {
    if (!canWalk) return;
    if (direction.magnitude() > 1) direction = direction.normalized();
    // The world direction is turned into the character's own axes. Straight ahead at full length
    // gives (0, 0, 1): turn 0, forward 0.5. Directly to the right gives (1, 0, 0): turn about 1.57
    // radians, forward 0, so the character turns on the spot.
    Vector3 local = platform::Quaternion::Inverse(transform()->rotation()) * direction;
    local.y = 0;
    m_TurnAmount = std::atan2(local.x, local.z);
    m_ForwardAmount = local.z * 0.5f;
    // The forward amount blends the two speeds. With the defaults 180 and 90, standing gives 180
    // and a forward amount of 0.5 gives 135; the turn amount then scales this per second.
    const float turnSpeed = platform::Mathf::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    Vector3 e = transform()->eulerAngles();
    transform()->SetEulerAngles({0, e.y + m_TurnAmount * turnSpeed * platform::Time::deltaTime(), 0});
    if (platform::Animator* anim = m_Animator.get()) {
        const float dt = platform::Time::deltaTime();
        anim->SetFloat(forwardAnimHash, m_ForwardAmount, animatorChangeSpeed, dt);
        anim->SetFloat(turnAnimHash, m_TurnAmount, animatorChangeSpeed, dt);
        // A zero direction leaves the playback speed as it was.
        if (direction.x != 0 || direction.y != 0 || direction.z != 0) anim->speed = m_AnimSpeedMultiplier;
    }
}

void KCrowdAnimatorAgent::OnAnimatorMove() {
    const float dt = platform::Time::deltaTime();
    if (!canWalk || dt <= 0 || !m_Animator || !agent) return;
    Vector3 step = m_Animator->deltaPosition() * m_MoveSpeedMultiplier;
    Vector3 p = transform()->position();
    // Horizontal only: the height is the mesh's.
    agent->MoveTo({p.x + step.x, p.y, p.z + step.z});
}

// ---------------------------------------------------------------- KCrowdController

void KCrowdController::Awake() {
    if (settings) Populate(settings.get());
}

void KCrowdController::Populate(KCrowdNPCModule* newSettings) {
    if (!newSettings) {
        platform::Debug::LogError("KCrowdController: no crowd settings to populate from", this);
        return;
    }
    KGraphObject* graph = newSettings->peopleGraph.get();
    // These checks come before settings is replaced, so a refused call leaves the present crowd,
    // its settings and its spawning untouched.
    if (peopleTemplates.empty() || !graph || graph->graph.NodeCount() == 0) {
        platform::Debug::LogError(peopleTemplates.empty() ? "KCrowdController: no people templates; nobody spawns"
                                                          : "KCrowdController: the people graph has no nodes; nobody spawns",
                                  this);
        return;
    }
    settings.Reset(newSettings);
    newSettings->Initialize();
    // An unfinished spawn is stopped, but the characters it already made stay in agents.
    StopCoroutine(ApopulatorIE);
    ApopulatorIE = StartCoroutine(Spawn());
}

platform::FrameTask KCrowdController::Spawn() {
    const int count = settings ? settings->noOfPeople : 0;
    for (int i = 0; i < count; ++i) {
        // Frames pass between turns of the loop, so the settings may have gone since the last one.
        if (!settings) co_return;
        const Vector3 at = settings->GetRandomNPCGraphPosition();
        const auto& kind = peopleTemplates[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(peopleTemplates.size())))];
        platform::GameObject* parent = populationParent ? populationParent->gameObject() : nullptr;
        platform::GameObject* g = kind ? kind->Instantiate(at, platform::Quaternion::identity(), parent) : nullptr;
        KCrowdNPC* npc = g ? g->GetComponent<KCrowdNPC>() : nullptr;
        if (!npc) {
            platform::Debug::LogError("KCrowdController: a people template has no KCrowdNPC", this);
            if (g) platform::Object::Destroy(g);
            // A failed template still uses up its turn, so the crowd can end smaller than
            // noOfPeople.
            continue;
        }
        agents.emplace_back(npc);
        // Initialize finds the agent that Warp and SetDestination need, so it has to run before
        // both.
        npc->Initialize();
        npc->onArrived = [this](KCrowdNPC* arrived) { OnArrived(arrived); };
        g->SetActive(true);
        npc->Warp(at);
        // The wait lasts as many frames as agents has entries: the third character of a new crowd
        // waits 3 frames here before it is sent off.
        if (selfGhost) {
            // One character a frame, as the crowd has always been built.
            for (size_t k = 0; k < agents.size(); ++k) co_await platform::NextFrame{};
            if (npc->agent) npc->agent->SetAvoidsOthers(false);
        }
        npc->SetDestination(settings->GetRandomNPCGraphPosition());
        co_await platform::NextFrame{};
    }
}

void KCrowdController::OnArrived(KCrowdNPC* npc) {
    if (settings && npc) npc->SetDestination(settings->GetRandomNPCGraphPosition());
}

void KCrowdController::ClearAll(std::function<void()> onEnd) {
    // This also ends an earlier ClearAfter still in its wait, whose onEnd is then not called; of
    // two quick Replace calls the later one wins. The arrival watchers run on the characters
    // themselves and go on.
    StopAllCoroutines();
    if (settings) settings->Deinitialize();
    StartCoroutine(ClearAfter(std::move(onEnd)));
}

platform::FrameTask KCrowdController::ClearAfter(std::function<void()> onEnd) {
    co_await platform::WaitForSeconds{1};
    for (auto& a : agents)
        if (KCrowdNPC* npc = a.get()) npc->DestroySelf();
    // The list is emptied before onEnd because Replace's callback starts filling it with the next
    // crowd.
    agents.clear();
    if (onEnd) onEnd();
}

void KCrowdController::Replace(KCrowdNPCModule* newSettings) {
    if (!settings) {
        Populate(newSettings);
        return;
    }
    // The reference is held across the one-second wait; if it is empty by then, Populate logs an
    // error and spawns nobody.
    platform::Ref<KCrowdNPCModule> next(newSettings);
    ClearAll([this, next] { Populate(next.get()); });
}

std::vector<KCrowdNPC*> KCrowdController::GetClosestTo(Vector3 target, int Count) const {
    std::vector<KCrowdNPC*> all;
    for (auto& a : agents)
        if (KCrowdNPC* npc = a.get()) all.push_back(npc);
    // A stable sort keeps characters at equal distances in the order they were spawned.
    std::stable_sort(all.begin(), all.end(), [&](KCrowdNPC* x, KCrowdNPC* y) {
        return Vector3::Distance(x->transform()->position(), target) < Vector3::Distance(y->transform()->position(), target);
    });
    // A Count above the crowd's size returns everyone, and a negative one returns nobody.
    if (Count < static_cast<int>(all.size())) all.resize(static_cast<size_t>(std::max(0, Count)));
    return all;
}

KCrowdNPC* KCrowdController::GetFarEnough(Vector3 target, float distance) const {
    KCrowdNPC* best = nullptr;
    float bestDistance = platform::Mathf::Infinity;
    for (auto& a : agents) {
        KCrowdNPC* npc = a.get();
        if (!npc) continue;
        const float d = Vector3::Distance(npc->transform()->position(), target);
        // With distance 5 and characters at 4, 5, 9 and 12, the one at 9 is chosen: exactly 5 is
        // not far enough.
        if (d > distance && d < bestDistance) best = npc, bestDistance = d;
    }
    if (!best) platform::Debug::LogWarning("KCrowdController: nobody is farther than " + std::to_string(distance), this);
    return best;
}

KCrowdNPC* KCrowdController::GetRandomPeson() const {
    std::vector<KCrowdNPC*> all;
    for (auto& a : agents)
        if (KCrowdNPC* npc = a.get()) all.push_back(npc);
    if (all.empty()) {
        platform::Debug::LogWarning("KCrowdController: the crowd is empty", this);
        return nullptr;
    }
    return all[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(all.size())))];
}

}  // namespace Kest
