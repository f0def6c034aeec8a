/*
 * Runs crowds on the fixture's floor and watches them frame by frame: where people spawn, where
 * they walk, and how a crowd is replaced or refused. Most tests follow one path: a controller is
 * made, Populate starts spawning, frames are stepped until the people are there, and then
 * positions, destinations and the log are examined. Spawning is spread over frames, so
 * crowd->agents is only complete after enough steps. Arrivals are counted by wrapping each
 * character's onArrived handler, which must still call the one it replaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "graph/CrowdFixture.h"
#include "platform/core/Transform.h"

using namespace platform;
using namespace Kest;
using crowd_test::CrowdTest;

namespace {

// Weights are compared exactly, since they are set as whole numbers; only the position gets a
// tolerance.
bool IsNodeOfWeight(const KGraph& g, Vector3 p, float weight, float tolerance) {
    for (int i = 0; i < g.NodeCount(); ++i)
        if (g.nodeWeights[static_cast<size_t>(i)] == weight && Vector3::Distance(g.nodes[static_cast<size_t>(i)], p) < tolerance)
            return true;
    return false;
}

// Each row breaks the input in one way, and the reason must contain the row's text, so a refusal
// for some other cause fails too.
TEST(NavMeshBuild, NothingWalkableGivesNoMeshAndSaysWhy) {
    struct Case {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        std::vector<bool> walkable;
        const char* why;
    };
    // Four corners, so the index 9 used in one of the rows below points past the end.
    const std::vector<Vector3> quad{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    const Case cases[] = {
        {{}, {}, {}, "no triangles"},
        {quad, {0, 2, 1, 0, 3, 2}, {false, false}, "nothing walkable"},
        {quad, {0, 2, 9}, {}, "not there"},
        {{{0, 0, 0}, {0.3f, 0, 0}, {0, 0, 0.3f}}, {0, 2, 1}, {}, "nothing walkable"},  // smaller than the agent
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::Build(c.vertices, c.triangles, c.walkable, {}, &error), nullptr) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_F(CrowdTest, TheMeshKeepsClearOfTheWallsAndThePlinth) {
    struct Case {
        Vector3 at;
        bool on;
    };
    const Case cases[] = {
        {{0, 0, -2}, true}, {{3, 0, 2}, true}, {{0, 0, 0}, false},  // on the plinth
        {{4.9f, 0, 0}, false},                                      // closer to the wall than the agent's radius
        {{7, 0, 0}, false},
    };
    // The point at x = 4.9 is 0.1 m from the wall, twice the tolerance of 0.05, so the tolerance
    // cannot bring it onto the mesh.
    for (const Case& c : cases) EXPECT_EQ(mesh->IsOnMesh(c.at, 0.05f), c.on) << c.at.x << "," << c.at.z;
    // Round the plinth, not through it: longer than the straight 3 metres.
    EXPECT_GT(mesh->PathLength({-1.5f, 0, 0}, {1.5f, 0, 0}), 3.2f);
}

TEST_F(CrowdTest, PeopleSpawnAtNodesReachTheirDestinationsAndNeverLeaveTheMesh) {
    KCrowdController* crowd = Controller({Person(), Person()});
    crowd->Populate(settings);
    rt.StepFrames(40);  // 5 people, ghosts: 1 + 2 + ... + 5 frames and one each
    // By the sum above spawning takes 15 + 5 = 20 frames, so forty leave room. The loops below
    // would pass without checking anybody if the list were empty, hence the assert.
    ASSERT_EQ(crowd->agents.size(), 5u);
    int arrivals = 0;
    float worstMiss = 0;
    for (auto& a : crowd->agents) {
        KCrowdNPC* npc = a.get();
        // The handler already there is kept by value, because this loop variable is gone by the
        // time an arrival is reported.
        auto inner = npc->onArrived;
        npc->onArrived = [&, inner](KCrowdNPC* n) {
            ++arrivals;
            // Measured before the inner handler runs, so a new destination set there cannot change
            // the result.
            worstMiss = std::max(worstMiss, Vector3::Distance(n->transform()->position(), n->agent->destination()));
            inner(n);
        };
    }
    int offMesh = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        rt.Step();
        for (auto& a : crowd->agents)
            if (!mesh->IsOnMesh(a->transform()->position(), 0.05f)) ++offMesh;
    }
    EXPECT_EQ(offMesh, 0);
    // Every destination is a node, and each walk ends within the stopping distance of it.
    EXPECT_GE(arrivals, 10);
    // The stopping distance of 0.3 m from the template plus 0.05 m of slack.
    EXPECT_LT(worstMiss, 0.35f);
    // The graph has no weights but 1 and 2, so the two calls together accept any node.
    for (auto& a : crowd->agents) EXPECT_TRUE(IsNodeOfWeight(graphObject->graph, a->agent->destination(), 2, 0.3f) ||
                                              IsNodeOfWeight(graphObject->graph, a->agent->destination(), 1, 0.3f));
}

TEST_F(CrowdTest, WithAVisibleWeightOnlyThoseNodesAreUsed) {
    settings->visibleNodeWeight = 1;  // the two end nodes
    KCrowdController* crowd = Controller({Person()});
    crowd->Populate(settings);
    // Characters appear one after another while frames are stepped, so each is checked in the
    // frame it is first seen, before it has walked far from its node.
    std::map<KCrowdNPC*, bool> checked;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        rt.Step();
        for (auto& a : crowd->agents) {
            if (!checked[a.get()]) {
                // Where it was spawned.
                EXPECT_TRUE(IsNodeOfWeight(graphObject->graph, a->transform()->position(), 1, 0.35f));
                checked[a.get()] = true;
            }
            // Before it has a path, a character's destination says nothing about the node chosen
            // for it.
            if (a->agent->hasPath()) {
                EXPECT_TRUE(IsNodeOfWeight(graphObject->graph, a->agent->destination(), 1, 0.35f));
            }
        }
    }
    EXPECT_EQ(crowd->agents.size(), 5u);
}

// No controller is involved here, so the test makes the Initialize and Warp calls itself before it
// sets a destination.
TEST_F(CrowdTest, ACharacterWhoseDestinationCannotBeSetSaysSoAndStandsStill) {
    GameObject* g = Person()->Instantiate(Vector3{2, 0, 2}, Quaternion::identity());
    auto* npc = g->GetComponent<KCrowdNPC>();
    npc->Initialize();
    npc->Warp({2, 0, 2});
    npc->SetDestination({40, 0, 40});  // nowhere near the floor
    rt.StepSeconds(2);
    EXPECT_TRUE(log.Contains(LogType::Error, "Destination set: Failed"));
    EXPECT_NEAR(g->transform()->position().x, 2, 0.05f);
    EXPECT_NEAR(g->transform()->position().z, 2, 0.05f);
}

TEST_F(CrowdTest, ReplaceWaitsASecondForTheOldCrowdToGoBeforeTheNewOneSpawns) {
    KCrowdController* crowd = Controller({Person()});
    crowd->Populate(settings);
    rt.StepFrames(40);
    // A copy of the references: the controller's own list changes, while these show whether the
    // old people still exist. A reference tests false once its object is destroyed.
    std::vector<Ref<KCrowdNPC>> old = crowd->agents;
    ASSERT_EQ(old.size(), 5u);
    auto* next = GameObject::Create("Next")->AddComponent<KCrowdNPCModule>();
    next->peopleGraph = graphObject;
    next->noOfPeople = 2;
    crowd->Replace(next);
    // The old settings are released at once, although their people stay for another second.
    EXPECT_FALSE(settings->initialized);
    rt.StepSeconds(0.9);
    for (auto& o : old) EXPECT_TRUE(o);
    EXPECT_EQ(crowd->agents.size(), 5u);
    // 0.9 + 0.3 = 1.2 s, just past the one-second wait, so the two checks enclose the moment of
    // removal.
    rt.StepSeconds(0.3);
    for (auto& o : old) EXPECT_FALSE(o);
    rt.StepFrames(10);
    EXPECT_EQ(crowd->agents.size(), 2u);
    EXPECT_TRUE(next->initialized);
}

TEST_F(CrowdTest, NoTemplatesOrAnEmptyGraphSpawnNobodyAndSaySo) {
    KCrowdController* none = Controller({});
    none->Populate(settings);
    rt.StepFrames(20);
    EXPECT_TRUE(none->agents.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "no people templates"));

    // Only the nodes go and a template is now supplied, so the message can no longer be the one
    // about templates.
    graphObject->graph.nodes.clear();
    KCrowdController* crowd = Controller({Person()});
    crowd->Populate(settings);
    rt.StepFrames(20);
    EXPECT_TRUE(crowd->agents.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "the people graph has no nodes"));
    EXPECT_EQ(crowd->GetRandomPeson(), nullptr);
}

TEST_F(CrowdTest, TheAnimatedKindWalksByRootMotionAndStaysOnTheMesh) {
    settings->noOfPeople = 3;
    KCrowdController* crowd = Controller({Person(true)});
    // Without ghosts there is no growing wait between characters, so ten frames are enough for all
    // three.
    crowd->selfGhost = false;
    crowd->Populate(settings);
    rt.StepFrames(10);
    ASSERT_EQ(crowd->agents.size(), 3u);
    std::vector<Vector3> start;
    for (auto& a : crowd->agents) start.push_back(a->transform()->position());
    int arrivals = 0, offMesh = 0;
    for (auto& a : crowd->agents) {
        auto inner = a->onArrived;
        a->onArrived = [&, inner](KCrowdNPC* n) {
            ++arrivals;
            inner(n);
        };
    }
    for (int frame = 0; frame < 60 * 30; ++frame) {
        rt.Step();
        for (auto& a : crowd->agents)
            if (!mesh->IsOnMesh(a->transform()->position(), 0.05f)) ++offMesh;
    }
    EXPECT_EQ(offMesh, 0);
    EXPECT_GE(arrivals, 3);
    // The cast is unchecked and holds because Person(true), the only template given, adds a
    // KCrowdAnimatorAgent.
    auto* walker = static_cast<KCrowdAnimatorAgent*>(crowd->agents[0].get());
    // The agent must not move the character itself: the animation's root motion does that, and
    // both together would move it twice.
    EXPECT_FALSE(walker->agent->updatePosition);
    EXPECT_TRUE(walker->m_Animator->applyRootMotion);
}

// Ghosts walk through one another: each new character stops avoiding the
// others, after waiting a frame for every character already there.
TEST_F(CrowdTest, GhostsDoNotAvoidEachOtherAndTakeAFrameForEveryoneBeforeThem) {
    // Indexed by the bool: frames[0] is the run without ghosts, frames[1] the run with them.
    int frames[2] = {};
    for (bool ghost : {false, true}) {
        KCrowdController* crowd = Controller({Person()});
        crowd->selfGhost = ghost;
        crowd->Populate(settings);
        int n = 0;
        // The size is tested first, so back() is not reached on an empty list. The limit of 200
        // ends the loop if the crowd never fills, and the assert below then reports it.
        while (n < 200 && !(crowd->agents.size() == 5u && crowd->agents.back()->agent->hasPath())) {
            rt.Step();
            ++n;
        }
        frames[ghost] = n;
        ASSERT_EQ(crowd->agents.size(), 5u) << ghost;
        for (auto& a : crowd->agents) EXPECT_EQ(a->agent->avoidsOthers(), !ghost) << ghost;
        // The first crowd has to be gone before the second is timed, since a ghost's wait depends
        // on the characters already present.
        crowd->ClearAll({});
        rt.StepSeconds(1.5);
        Object::Destroy(crowd->gameObject());
        rt.Step();
    }
    // The k-th waits k frames: 1 + 2 + 3 + 4 + 5 more for five.
    EXPECT_EQ(frames[1] - frames[0], 15);
}

TEST_F(CrowdTest, NearestAndFarEnoughPickByDistance) {
    KCrowdController* crowd = Controller({Person()});
    for (float x : {-3.0f, 1.0f, 3.5f}) {
        GameObject* g = Person()->Instantiate(Vector3{x, 0, -2}, Quaternion::identity());
        crowd->agents.emplace_back(g->GetComponent<KCrowdNPC>());
    }
    // From x = 3 the three stand 6, 2 and 0.5 m away in list order, so the nearest two come back
    // as 3.5 and then 1, and only the one at -3 is beyond 2.5 m.
    auto near = crowd->GetClosestTo({3, 0, -2}, 2);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_NEAR(near[0]->transform()->position().x, 3.5f, 1e-4f);
    EXPECT_NEAR(near[1]->transform()->position().x, 1, 1e-4f);
    KCrowdNPC* far = crowd->GetFarEnough({3, 0, -2}, 2.5f);
    ASSERT_NE(far, nullptr);
    EXPECT_NEAR(far->transform()->position().x, -3, 1e-4f);
    EXPECT_EQ(crowd->GetFarEnough({3, 0, -2}, 50), nullptr);
}

}  // namespace
