/*
 * Stores material properties under small integer ids and hands out the shared default material.
 * Shader keeps one program-wide table that turns a name into an id and back, and materials search
 * their short float and colour lists by that id. Setting a property replaces the entry with the
 * same id or adds one, so each list holds an id at most once.
 */
#include "platform/scene/world/Material.h"

#include <string>
#include <unordered_map>

namespace platform {

namespace {
struct Ids {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};
Ids& Registry() {
    static Ids ids;
    return ids;
}
int ColorId() {
    // Looked up once and kept, so reading the tint costs no string lookup.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    Ids& ids = Registry();
    auto it = ids.byName.find(std::string(name));
    if (it != ids.byName.end()) return it->second;
    // Ids start at 1: the first name gets id 1 and sits at names[0]. That leaves 0 and below as
    // ids no name has, which PropertyName answers with an empty string.
    int id = static_cast<int>(ids.names.size()) + 1;
    ids.names.emplace_back(name);
    ids.byName.emplace(std::string(name), id);
    return id;
}

std::string Shader::PropertyName(int id) {
    Ids& ids = Registry();
    if (id <= 0 || id > static_cast<int>(ids.names.size())) return "";
    return ids.names[static_cast<size_t>(id) - 1];
}

std::shared_ptr<Material> Material::Create(std::string name) {
    auto m = std::make_shared<Material>();
    m->name_ = std::move(name);
    return m;
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->name_ = name_ + " (Instance)";
    // Property values are copied, so changing the clone leaves the source alone. The texture is
    // shared, as just its pointer is copied.
    m->floats_ = floats_;
    m->colors_ = colors_;
    m->mainTexture_ = mainTexture_;
    return m;
}

bool Material::HasProperty(int id) const {
    for (auto& f : floats_)
        if (f.id == id) return true;
    for (auto& c : colors_)
        if (c.id == id) return true;
    return false;
}

void Material::SetFloat(int id, float value) {
    for (auto& f : floats_)
        if (f.id == id) {
            f.value = value;
            return;
        }
    floats_.push_back({id, value});
}

float Material::GetFloat(int id) const {
    for (auto& f : floats_)
        if (f.id == id) return f.value;
    return 0.0f;
}

void Material::SetColor(int id, Color value) {
    for (auto& c : colors_)
        if (c.id == id) {
            c.value = value;
            return;
        }
    colors_.push_back({id, value});
}

Color Material::GetColor(int id) const {
    for (auto& c : colors_)
        if (c.id == id) return c.value;
    return Color::clear();
}

// A missing colour reads as transparent black from GetColor, which would tint everything away, so
// presence is asked first.
Color Material::color() const { return HasProperty(ColorId()) ? GetColor(ColorId()) : Color::white(); }
void Material::SetColor(Color c) { SetColor(ColorId(), c); }

const std::shared_ptr<Material>& Material::Default() {
    // One object for all its users: a change made to it shows on every renderer that falls back on
    // it.
    static std::shared_ptr<Material> m = [] {
        auto d = Create("Sprites-Default");
        d->SetColor(Color::white());
        return d;
    }();
    return m;
}

}  // namespace platform
