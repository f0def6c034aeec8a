/*
 * Sets a crowd of sprite figures walking about the gallery room on a navigation mesh. The build
 * function aims the room's camera from above, builds and activates a mesh of floor and plinth, and
 * lays out a weighted graph of places with a gold mark on each. Templates give a visitor an agent
 * and a figure, and let either a crowd component or an animated walk move it. Settings objects
 * hold the crowd's size and node weight; the controller starts with one and is handed one again at
 * each button press.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryRoom.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/anim/AnimationClip.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/anim/AnimatorController.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/NavMesh.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/graph/KCrowd.h"
#include "toolkit/graph/KGraph.h"
#include "toolkit/ui/KUI_Button.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector3;

namespace {

// Shared by the drawn plinth and its part of the navigation mesh, so that the two agree.
constexpr float kPlinthHeight = 0.5f;

// Keeps a figure upright and turned to the camera, whichever way its body walks.
class FaceCamera : public platform::Component {
protected:
    // Runs after the frame's Update calls, so it has the last word over any turn the body made in
    // them. Only the camera's y angle is taken: the camera looks down at 58 degrees, and copying
    // that too would tip the figure over. Without a main camera the figure keeps its last
    // rotation.
    void LateUpdate() override {
        if (const platform::Camera* cam = platform::Camera::main())
            transform()->SetRotation(platform::Quaternion::Euler(0, cam->transform()->eulerAngles().y, 0));
    }
};

std::shared_ptr<platform::Sprite> Plain() {
    auto tex = platform::Texture2D::Create(4, 4, "Plain");
    // White, so the colour later set on a renderer shows unchanged.
    tex->Fill(platform::Color32(255, 255, 255, 255));
    tex->Apply();
    return platform::Sprite::FromTexture(tex, 4);
}

// Builds the figure on a child of its own, so that FaceCamera can turn the look without touching
// the root, which the agent steers. The root's origin is at the feet.
void Figure(GameObject& root, platform::Color colour) {
    GameObject* look = GameObject::Create("Figure", &root);
    look->AddComponent<FaceCamera>();
    auto circle = platform::Resources::Load<platform::Sprite>("UI", "Shape_Circle");
    auto pill = platform::Resources::Load<platform::Sprite>("UI", "Shape_Button");
    GameObject* body = GameObject::Create("Body", look);
    // The 1.2 high body is centred at 0.62 and so reaches from 0.02 to 1.22. The head spans 1.18
    // to 1.54 and overlaps it slightly, which leaves no gap at the neck.
    body->transform()->SetLocalPosition({0, 0.62f, 0});
    auto* b = body->AddComponent<platform::SpriteRenderer>();
    b->SetSprite(pill);
    b->SetDrawMode(platform::SpriteDrawMode::Sliced);
    b->SetSize({0.46f, 1.2f});
    b->SetColor(colour);
    b->sortingOrder = 2;
    GameObject* head = GameObject::Create("Head", look);
    // Body and head share a sorting order, so the small step back along z, toward the camera, puts
    // the head in front.
    head->transform()->SetLocalPosition({0, 1.36f, -0.01f});
    auto* h = head->AddComponent<platform::SpriteRenderer>();
    h->SetSprite(circle);
    h->SetDrawMode(platform::SpriteDrawMode::Sliced);
    h->SetSize({0.36f, 0.36f});
    h->SetColor(st::linen);
    h->sortingOrder = 2;
}

// Makes the template for one kind and colour of visitor. Both kinds get an agent and a figure;
// after that a plain visitor gets the crowd component, while a walker gets an animator and the
// component that joins it to the agent.
std::shared_ptr<platform::ObjectTemplate> Visitor(bool walksByAnimation, platform::Color colour) {
    return std::make_shared<platform::ObjectTemplate>(walksByAnimation ? "GalleryWalker" : "GalleryVisitor",
                                                      [walksByAnimation, colour](GameObject& g) {
        auto* agent = g.AddComponent<platform::NavMeshAgent>();
        agent->speed = walksByAnimation ? 1.1f : 1.3f;
        // The agent may stop this far short of its target, which is a little more than its own
        // radius.
        agent->stoppingDistance = 0.35f;
        agent->radius = 0.3f;
        Figure(g, colour);
        if (!walksByAnimation) {
            g.AddComponent<Kest::KCrowdNPC>();
            return;
        }
        // The walk's root moves 2.2 m a second at full "Forward"; the steering sets it.
        auto clip = platform::AnimationClip::Create("Walk");
        clip->loop = true;
        // The empty path names the animated object itself. Going from 0 to 2.2 along z in one
        // second is what gives the walk its speed, so changing either key changes how fast walkers
        // go.
        clip->SetLinearKeys("", platform::TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, 0, 2.2f}}});
        auto controller = platform::AnimatorController::Create("GalleryWalker");
        controller->AddParameter("Forward", platform::AnimatorControllerParameterType::Float);
        controller->AddParameter("Turn", platform::AnimatorControllerParameterType::Float);
        // The parameter scales the clip's playback: at 0.5 the walk covers 0.5 * 2.2 = 1.1 m a
        // second, which is the walker's agent speed. The name must match the parameter added
        // above.
        controller->AddState("Walk", clip).speedParameter = "Forward";
        g.AddComponent<platform::Animator>()->SetController(controller);
        g.AddComponent<Kest::KCrowdAnimatorAgent>();
    });
}

// Places a flat, tinted sprite of a given size under the parent. A turn of 90 about x lays it
// flat, no turn leaves it standing. Tiled drawing lets the size be set freely without scaling the
// object.
void Quad(GameObject* parent, const char* name, Vector3 at, Vector3 euler, platform::Vector2 size,
          const std::shared_ptr<platform::Sprite>& sprite, platform::Color colour, int order) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    auto* r = g->AddComponent<platform::SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetDrawMode(platform::SpriteDrawMode::Tiled);
    r->SetSize(size);
    r->SetColor(colour);
    r->sortingOrder = order;
}

}  // namespace

void BuildCrowdScene(platform::Scene&) {
    GameObject* page = MakePage(5, "CrowdCanvas",
                                "A crowd on a navigation mesh made from the room's floor. Visitors appear at the "
                                "graph's gold marks and walk on to random ones, round the plinth; the red ones move by "
                                "their walk animation. Replace brings a new crowd; Ends keeps to the end walls.",
                                false);
    GameObject* content = page->transform()->Find("Content")->gameObject();

    Room room = BuildGalleryRoom();
    // The view starts at the bottom of the screen and is 1490 / 1920, about 0.78, of its height;
    // the top 430 of 1920 stay free of it.
    room.camera->rect = {0, 0, 1, (1920.0f - 430.0f) / 1920.0f};
    // High above the entrance, looking down over the room; the entrance wall is left out.
    room.camera->transform()->SetPosition({0, 10, -6.5f});
    // From 10 up, a pitch of 58 degrees meets the floor about 6.25 further on, at z -0.25, which
    // is close to the middle of the room. Height, z and pitch have to be changed together.
    room.camera->transform()->SetEulerAngles({58, 0, 0});
    room.camera->fieldOfView = 60;
    for (const char* hidden : {"FrontWall", "Panel_07", "Panel_07Frame", "Panel_08", "Panel_08Frame"})
        if (platform::Transform* t = room.root->transform()->Find(hidden)) t->gameObject()->SetActive(false);

    // The plinth: walkable by nobody.
    auto plain = Plain();
    // Only the top and the front are made, since the plinth's sides and back face away from a
    // camera at x 0 and z -6.5. The front is centred at half the height so that it stands on the
    // floor.
    Quad(room.root, "PlinthTop", {0, kPlinthHeight, 0}, {90, 0, 0}, {2, 1}, plain, st::linen, -1);
    Quad(room.root, "PlinthFront", {0, kPlinthHeight / 2, -0.5f}, {0, 0, 0}, {2, kPlinthHeight}, plain, st::linenDark, -1);

    // The walkable floor and the plinth, for the mesh.
    const float W = Room::halfWidth, D = Room::halfDepth;
    // The first four vertices are the floor's corners, the last four the plinth's top, with the
    // same 2 by 1 outline as the drawn one.
    std::vector<Vector3> vertices{{-W, 0, -D}, {W, 0, -D}, {W, 0, D}, {-W, 0, D},
                                  {-1, kPlinthHeight, -0.5f}, {1, kPlinthHeight, -0.5f}, {1, kPlinthHeight, 0.5f},
                                  {-1, kPlinthHeight, 0.5f}};
    // Two triangles for the floor, then two for the plinth's top, all wound the same way so that
    // they face up. The floor's triangles run on beneath the plinth.
    std::vector<int> triangles{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    // One flag for each triangle, in the same order; a new triangle needs its flag here.
    std::vector<bool> walkable{true, true, false, false};
    std::string error;
    auto mesh = platform::NavMesh::Build(vertices, triangles, walkable, {}, &error);
    // A failed build is logged with its reason, and the rest of the page is still built.
    if (!mesh) platform::Debug::LogError("Crowd scene: no navigation mesh (" + error + ")");
    // Made active before the agents' templates and the crowd are set up below.
    platform::NavMesh::SetActive(mesh);

    GameObject* graphObject = GameObject::Create("PeopleGraph");
    auto* graph = graphObject->AddComponent<Kest::KGraphObject>();
    graph->graph.nodes = {{-3.8f, 0, -3}, {0, 0, -3.1f}, {3.8f, 0, -3}, {4, 0, 0}, {3.8f, 0, 3},
                          {0, 0, 3.1f},   {-3.8f, 0, 3}, {-4, 0, 0},    {-2, 0, 0}, {2, 0, 0}};
    // One weight for each node, in the nodes' order. The two nodes with weight 1 are those at x 4
    // and x -4, halfway along the room.
    graph->graph.nodeWeights = {2, 2, 2, 1, 2, 2, 2, 1, 2, 2};
    auto disc = platform::Resources::Load<platform::Sprite>("UI", "Shape_Circle");
    for (const Vector3& n : graph->graph.nodes) {
        GameObject* mark = GameObject::Create("Node", room.root);
        // Raised 0.01 so that the disc does not lie in the same plane as the floor. The marks copy
        // the nodes' places once and do not follow later changes to the graph.
        mark->transform()->SetPosition({n.x, 0.01f, n.z});
        mark->transform()->SetEulerAngles({90, 0, 0});
        auto* r = mark->AddComponent<platform::SpriteRenderer>();
        r->SetSprite(disc);
        r->SetDrawMode(platform::SpriteDrawMode::Sliced);
        r->SetSize({0.4f, 0.4f});
        r->SetColor(st::weld);
        r->sortingOrder = -1;
    }

    // Each settings component gets an object of its own, and all of them share the one graph.
    auto makeSettings = [graph](const char* name, int people, int weight) {
        auto* s = GameObject::Create(name)->AddComponent<Kest::KCrowdNPCModule>();
        s->peopleGraph = graph;
        s->noOfPeople = people;
        s->visibleNodeWeight = weight;
        return s;
    };
    // The weight -1 is carried by no node, while the 1 passed for Ends is carried by just two of
    // them.
    Kest::KCrowdNPCModule* everywhere = makeSettings("Everywhere", 9, -1);
    Kest::KCrowdNPCModule* fewer = makeSettings("Fewer", 6, -1);
    Kest::KCrowdNPCModule* ends = makeSettings("Ends", 5, 1);

    GameObject* people = GameObject::Create("People");
    auto* crowd = GameObject::Create("Crowd")->AddComponent<Kest::KCrowdController>();
    crowd->populationParent = people->transform();
    // Three of the four templates are plain visitors; the madder one is the kind that walks by its
    // animation.
    crowd->peopleTemplates = {Visitor(false, st::woad), Visitor(false, st::weld), Visitor(false, st::indigo),
                              Visitor(true, st::madder)};
    // The starting choice has to agree with the first text shown below and with fewerNext, which
    // begins as true because the larger crowd is already there.
    crowd->settings = everywhere;

    platform::RichTextLabel* count = st::Label(
        st::Placed("Count", content, {0.5f, 0}, {0, 220}, {900, 60})->gameObject(), "", st::type::caption, st::white,
        platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    auto show = [count](const char* what) { count->SetText(what); };
    show("Nine visitors, anywhere in the room");
    GameObject* row = st::Placed("Buttons", content, {0.5f, 0}, {0, 110}, {1080, 120})->gameObject();
    GameObject* replace = st::Placed("ReplaceButton", row, {0.5f, 0.5f}, {-230, 0}, {420, 110})->gameObject();
    // Shared so that the choice lasts from press to press; a flag captured by copy could not be
    // changed in the listener.
    auto fewerNext = std::make_shared<bool>(true);
    st::PillButton(replace, "Replace", st::madder, st::white)
        ->onClick.AddPersistentListener(
            [crowd, everywhere, fewer, fewerNext, show] {
                // Crowd and text both read the flag before it flips. Flipping it any earlier would
                // announce nine visitors while six are called for.
                crowd->Replace(*fewerNext ? fewer : everywhere);
                show(*fewerNext ? "Six visitors, anywhere in the room" : "Nine visitors, anywhere in the room");
                *fewerNext = !*fewerNext;
            },
            crowd);
    GameObject* endsButton = st::Placed("EndsButton", row, {0.5f, 0.5f}, {230, 0}, {420, 110})->gameObject();
    st::PillButton(endsButton, "Ends", st::linen, st::ink)
        ->onClick.AddPersistentListener(
            [crowd, ends, show] {
                // The flag of the other button is left as it was, so Replace goes on with its own
                // turn afterwards: Replace, Ends, Replace brings six, five, then nine visitors.
                crowd->Replace(ends);
                show("Five visitors between the end walls only");
            },
            crowd);
}

}  // namespace app::gallery
