/*
 * Builds and edits the tree of scene objects: creation, component attachment, reparenting, sibling
 * order, lookup by path and the active flag. Parents and scenes own their children through shared
 * pointers in ordered lists, while parent_, scene_ and transform_ are plain back pointers that
 * must be kept in step with those lists. Structural edits also advance one global version number,
 * which lets callers cache the result of a tree walk. Destruction, component registration and
 * active-state propagation are handed to Runtime. The slot table gives weak references a
 * generation number to compare, so a stale one can be recognised after its object is gone.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

// Incremented before use, so the first object gets id 1 and 0 is not handed out.
static uint64_t g_nextInstanceId = 0;
static uint64_t g_treeVersion = 0;

uint64_t GameObject::treeVersion() { return g_treeVersion; }

namespace {
// generations is indexed by slot number; free lists the slots that can be handed out again.
struct SlotTable {
    std::vector<uint32_t> generations;
    std::vector<uint32_t> free;
};
// Never destroyed: assets held in statics are released after every other static.
SlotTable& Slots() {
    static SlotTable* table = new SlotTable;
    return *table;
}
}  // namespace

// Reuses the most recently freed slot before growing the table. A reused slot keeps its raised
// generation: slot 0 starts at 1, goes to 2 on release, and its next owner works with 2, so a
// reference that remembered 1 no longer matches.
uint32_t ObjectSlots::Acquire() {
    SlotTable& t = Slots();
    if (!t.free.empty()) {
        uint32_t slot = t.free.back();
        t.free.pop_back();
        return slot;
    }
    t.generations.push_back(1);
    // Growing the vector may move its storage, so the cached pointer is refreshed here. The reuse
    // path above does not resize it and can leave the pointer alone.
    generations_ = t.generations.data();
    return static_cast<uint32_t>(t.generations.size() - 1);
}

void ObjectSlots::Release(uint32_t slot) {
    SlotTable& t = Slots();
    // A new generation: every reference holding the old one reads as none.
    ++t.generations[slot];
    t.free.push_back(slot);
}

size_t ObjectSlots::inUse() { return Slots().generations.size() - Slots().free.size(); }

Object::Object() : instanceId_(++g_nextInstanceId) {}

Object::~Object() {
    // MarkDestroyed sets slot_ to kNone after releasing it, so a slot is not released a second
    // time here, which would put it on the free list twice.
    if (slot_ != ObjectSlots::kNone) ObjectSlots::Release(slot_);
}

// Ends the object's logical life while its memory may still be held by shared pointers. Releasing
// the slot now, not in the destructor, makes weak references read as none from this moment.
void Object::MarkDestroyed() {
    destroyed_ = true;
    ++g_treeVersion;
    if (slot_ != ObjectSlots::kNone) {
        ObjectSlots::Release(slot_);
        slot_ = ObjectSlots::kNone;
    }
}

// Null, already destroyed and already requested objects are ignored, so repeated calls are
// harmless.
void Object::Destroy(Object* object) {
    if (!object || object->destroyed_ || object->destroyRequested_) return;
    Runtime::Get().ScheduleDestroy(object);
}

// Unlike Destroy, this does not check destroyRequested_, so an object already waiting for
// destruction can still be destroyed at once.
void Object::DestroyImmediate(Object* object) {
    if (!object || object->destroyed_) return;
    Runtime::Get().DestroyNow(object);
}

// The returned pointer does not own the object; the shared pointer in the parent's or scene's list
// does. A destroyed parent counts as no parent, and the object then becomes a root of the active
// scene.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Runtime& rt = Runtime::Get();
    ++g_treeVersion;
    // The constructor is private, so std::make_shared could not call it.
    auto g = std::shared_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = g.get();
    auto t = std::make_shared<Transform>();
    raw->transform_ = t.get();
    if (parent && !parent->IsDestroyed()) {
        raw->parent_ = parent;
        parent->children_.push_back(g);
    } else {
        Scene& s = rt.activeScene();
        raw->scene_ = &s;
        s.roots_.push_back(g);
    }
    // Settled before the transform is attached, because AttachComponent refreshes the component's
    // live state.
    raw->activeInHierarchy_ = raw->activeSelf_ && (!raw->parent_ || raw->parent_->activeInHierarchy_);
    // transform_ already points at this component, so there is nothing to swap and it is simply
    // appended, as the first component.
    raw->AttachComponent(std::move(t), false);
    return raw;
}

GameObject::~GameObject() = default;

// Takes shared ownership of the component, links it to this object, then registers it and
// refreshes its live state. A transform kind takes over the place of the existing transform
// instead of being appended, so the transform stays first in the list.
Component* GameObject::AttachComponent(std::shared_ptr<Component> c, bool isTransform) {
    Runtime& rt = Runtime::Get();
    ++g_treeVersion;
    Component* raw = c.get();
    raw->gameObject_ = this;
    if (isTransform && transform_ && transform_ != raw) {
        // Swap the plain transform for the richer kind, keeping the pose.
        auto* t = static_cast<Transform*>(raw);
        t->CopyPoseFrom(*transform_);
        Component* old = transform_;
        for (auto& slot : components_)
            if (slot.get() == old) {
                // Overwriting the slot may drop the last other reference to the old transform,
                // which the next calls still use.
                auto keep = slot;
                slot = c;
                old->MarkDestroyed();
                rt.Unregister(old);
                break;
            }
        transform_ = t;
    } else {
        components_.push_back(c);
    }
    rt.Register(raw);
    rt.RefreshLiveState(raw);
    return raw;
}

// The erase may free the component if the list held its last reference, so callers should not use
// c afterwards without holding their own.
void GameObject::RemoveComponent(Component* c) {
    ++g_treeVersion;
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == c) {
            components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Descends one name at a time, taking the first living child that matches and never backtracking
// to a later sibling of the same name. Empty parts are skipped, so "a//b" and "/a/b" both act as
// "a/b", and an empty path returns this object.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (!ch->IsDestroyed() && ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::GetPath() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

// Children keep a null scene_, so the answer is read from the topmost ancestor.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene()->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    ++g_treeVersion;
    // Holds a reference across the erase, since the list may have the only one.
    auto self = *it;
    list.erase(it);
    // Clamped after the removal, so index is the final position. With [A, B, C], moving A to 1
    // leaves [B, C] and then gives [B, A, C]; INT32_MAX clamps to 2, the end.
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), self);
}

// Removes the object from its owner's list but leaves parent_ and scene_ as they were. The caller
// must hold a shared pointer and set both afterwards.
void GameObject::DetachFromParent() {
    ++g_treeVersion;
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it != list.end()) list.erase(it);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf starts at the object itself, so this also refuses making an object its own parent.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: cannot parent an object under its own descendant", this);
        return;
    }
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 worldScale;
    if (worldPositionStays) {
        // World values depend on the current parent chain, so they are read before any link
        // changes.
        worldPos = transform_->position();
        worldRot = transform_->rotation();
        worldScale = transform_->lossyScale();
    }
    // Must be read while the old parent link still stands; an object unparented to null becomes
    // the last root of this same scene.
    Scene* sceneBefore = scene();
    auto self = shared_from_this();
    auto selfObj = std::static_pointer_cast<GameObject>(self);
    DetachFromParent();
    parent_ = newParent;
    if (newParent) {
        scene_ = nullptr;
        newParent->children_.push_back(selfObj);
    } else {
        scene_ = sceneBefore;
        sceneBefore->roots_.push_back(selfObj);
    }
    if (worldPositionStays) {
        transform_->SetPosition(worldPos);
        transform_->SetRotation(worldRot);
        // Local scale is world scale divided by the parent's: a world scale of 6 under a parent of
        // 2 becomes 3. Where the parent's scale is 0 the world value is kept, avoiding a division
        // by zero.
        Vector3 ps = newParent ? newParent->transform_->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_->SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    // Both notifications come after the links and pose are final, because the new parent may
    // change whether this subtree is active.
    Runtime::Get().OnHierarchyActiveChanged(this);
    transform_->OnParentChanged();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Runtime::Get().OnHierarchyActiveChanged(this);
}

}  // namespace platform
