#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/services/render/Texture.h"

namespace platform {

// Numeric ids of material property names: the same name always gives the same id.
struct Shader {
    static int PropertyToID(std::string_view name);
    static std::string PropertyName(int id);
};

// Named float and colour properties of a renderer's look. The drawing reads
// "_Color" (a tint multiplied with the renderer's colour) and "_MainTex" (a
// texture for renderers without their own). Materials are assets, shared by
// the renderers that use them; Renderer::material() gives a renderer its own copy.
class Material : public Object {
public:
    static std::shared_ptr<Material> Create(std::string name = "Material");
    // A copy with the same properties, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::string& name() const override { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    bool HasProperty(int id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    // 0 when the property is not set.
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

    void SetColor(int id, Color value);
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    // Transparent black when the property is not set.
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

    // "_Color" (white when not set).
    Color color() const;
    void SetColor(Color c);
    // "_MainTex".
    Texture2D* mainTexture() const { return mainTexture_.get(); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { mainTexture_ = std::move(t); }

    // The material that renderers use when none is set ("Sprites-Default").
    static const std::shared_ptr<Material>& Default();

private:
    struct FloatProperty {
        int id;
        float value;
    };
    struct ColorProperty {
        int id;
        Color value;
    };
    std::string name_;
    std::vector<FloatProperty> floats_;
    std::vector<ColorProperty> colors_;
    std::shared_ptr<Texture2D> mainTexture_;
};

}  // namespace platform
