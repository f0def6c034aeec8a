/*
 * Builds the small world in which the crowd tests run: a walkable mesh made from triangles, a
 * weighted node graph and the settings that point to it. The fixture's constructor puts these in
 * place before each test body, and its destructor takes the mesh out of use again. Nobody is
 * spawned here. A test makes templates with Person, hands them to Controller and then calls
 * Populate itself, so it can still change the settings or the graph before that call.
 */
#pragma once

// A 10 x 8 metre floor with a low plinth in the middle that nobody may walk
// over, its navigation mesh active, and a node graph round the room.

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/AnimationClip.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/anim/AnimatorController.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/world/NavMesh.h"
#include "toolkit/graph/KCrowd.h"

namespace crowd_test {

// Input for NavMesh::Build: three entries of triangles index vertices for one triangle, and
// walkable holds one flag for each triangle, not for each corner.
struct Floor {
    std::vector<platform::Vector3> vertices;
    std::vector<int> triangles;
    std::vector<bool> walkable;

    void Quad(platform::Vector3 a, platform::Vector3 b, platform::Vector3 c, platform::Vector3 d, bool walk) {
        // Taken before the insert, so the indices are those of the new corners: the second quad
        // has base 4 and adds the triangles 4,6,5 and 4,7,6.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        // Counter-clockwise seen from above, so the faces point up.
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        // Two flags because the quad became two triangles; a single one would shift the flags of
        // the quads added later.
        walkable.insert(walkable.end(), {walk, walk});
    }
};

// The room's floor and its plinth (2 x 1 m, 0.5 m high) as triangles.
inline Floor RoomFloor() {
    Floor f;
    f.Quad({-5, 0, -4}, {5, 0, -4}, {5, 0, 4}, {-5, 0, 4}, true);
    f.Quad({-1, 0.5f, -0.5f}, {1, 0.5f, -0.5f}, {1, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, false);
    return f;
}

class CrowdTest : public testing_support::RuntimeTest {
protected:
    CrowdTest() {
        Floor f = RoomFloor();
        std::string error;
        mesh = platform::NavMesh::Build(f.vertices, f.triangles, f.walkable, {}, &error);
        EXPECT_TRUE(mesh) << error;
        platform::NavMesh::SetActive(mesh);

        graphObject = platform::GameObject::Create("Graph")->AddComponent<Kest::KGraphObject>();
        // Weight 2 on the long walls, 1 at the ends.
        graphObject->graph.nodes = {{-4, 0, -3}, {0, 0, -3}, {4, 0, -3}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}, {-4, 0, 3}, {-4, 0, 0}};
        // Matched to the nodes by index: the two weights of 1 belong to nodes 3 and 7, at x = 4
        // and x = -4 on the middle line.
        graphObject->graph.nodeWeights = {2, 2, 2, 1, 2, 2, 2, 1};
        settings = platform::GameObject::Create("Settings")->AddComponent<Kest::KCrowdNPCModule>();
        settings->peopleGraph = graphObject;
        settings->noOfPeople = 5;
    }
    // The active mesh is set through a static call and would otherwise stay set after this fixture
    // is gone.
    ~CrowdTest() override { platform::NavMesh::SetActive(nullptr); }

    // The flag is captured by value because the template runs the function at each Instantiate,
    // after this call has returned.
    static std::shared_ptr<platform::ObjectTemplate> Person(bool animated = false) {
        return std::make_shared<platform::ObjectTemplate>(animated ? "Walker" : "Person", [animated](platform::GameObject& g) {
            auto* agent = g.AddComponent<platform::NavMeshAgent>();
            agent->speed = 1.4f;
            agent->stoppingDistance = 0.3f;
            if (!animated) {
                g.AddComponent<Kest::KCrowdNPC>();
                return;
            }
            // A walk whose root goes 1.4 m forward a second at "Forward" 0.5.
            auto clip = platform::AnimationClip::Create("Walk");
            clip->loop = true;
            // The root covers 2.8 m in the one-second loop; at half speed that is the 1.4 m a
            // second given to the agent above.
            clip->SetLinearKeys("", platform::TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, 0, 2.8f}}});
            auto controller = platform::AnimatorController::Create("Walker");
            controller->AddParameter("Forward", platform::AnimatorControllerParameterType::Float);
            controller->AddParameter("Turn", platform::AnimatorControllerParameterType::Float);
            controller->AddState("Walk", clip).speedParameter = "Forward";
            g.AddComponent<platform::Animator>()->SetController(controller);
            g.AddComponent<Kest::KCrowdAnimatorAgent>();
        });
    }

    Kest::KCrowdController* Controller(std::vector<std::shared_ptr<platform::ObjectTemplate>> kinds) {
        auto* c = platform::GameObject::Create("Crowd")->AddComponent<Kest::KCrowdController>();
        c->peopleTemplates = std::move(kinds);
        return c;
    }

    std::shared_ptr<platform::NavMesh> mesh;
    Kest::KGraphObject* graphObject = nullptr;
    Kest::KCrowdNPCModule* settings = nullptr;
};

}  // namespace crowd_test
