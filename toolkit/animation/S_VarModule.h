/*
 * Stores the values animated properties take in a state, behind one base class, so records of
 * different value types can be owned through the same pointer type. A concrete record inherits its
 * data from SVR_Single or SVR_Array and overrides the getter and setter for its own type, while
 * the other accessors fall through to the base. SVR_Access maps a value type to its two record
 * classes, its getters and its blend at compile time, so generic code needs no record class names.
 * Asking a record for a type it does not hold is silent, so callers have to keep component and
 * record matched.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Color.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

// A stored value of one animated property in one state of a KState. The base
// answers every getter with a default and ignores every setter; each record
// overrides the pair of its own kind. Array getters hand out references so a
// blend reads them without copying.
class S_VarModule {
public:
    S_VarModule() = default;
    // Virtual because source components own records through std::unique_ptr<S_VarModule> and
    // therefore delete them through the base.
    virtual ~S_VarModule() = default;

    std::string name;

    template <class T> T GetValueT() const { return T{}; }

    // A default answer looks the same as a stored default, so the result cannot tell a caller that
    // the record is of another kind.
    virtual platform::Vector3 GetValueVector3() const { return {}; }
    virtual void SetValueVector3(platform::Vector3) {}
    virtual platform::Vector2 GetValueVector2() const { return {}; }
    virtual void SetValueVector2(platform::Vector2) {}
    virtual platform::Color GetValueColor() const { return {}; }
    virtual void SetValueColor(platform::Color) {}
    virtual platform::Quaternion GetValueQuaternion() const { return {}; }
    virtual void SetValueQuaternion(platform::Quaternion) {}
    virtual float GetValueFloat() const { return 0; }
    virtual void SetValueFloat(float) {}
    virtual platform::Gradient GetValueGradient() const { return {}; }
    // An overriding record returns its own vector, so the reference lasts no longer than the
    // record, and references to elements can be invalidated by ArrayElementChange or the array
    // setter.
    virtual const std::vector<platform::Vector3>& GetValueVector3Array() const { return Empty<platform::Vector3>(); }
    virtual void SetValueVector3Array(const std::vector<platform::Vector3>&) {}
    virtual const std::vector<platform::Vector2>& GetValueVector2Array() const { return Empty<platform::Vector2>(); }
    virtual void SetValueVector2Array(const std::vector<platform::Vector2>&) {}
    virtual const std::vector<platform::Color>& GetValueColorArray() const { return Empty<platform::Color>(); }
    virtual void SetValueColorArray(const std::vector<platform::Color>&) {}
    virtual const std::vector<platform::Quaternion>& GetValueQuaternionArray() const {
        return Empty<platform::Quaternion>();
    }
    virtual void SetValueQuaternionArray(const std::vector<platform::Quaternion>&) {}
    virtual const std::vector<float>& GetValueFloatArray() const { return Empty<float>(); }
    virtual void SetValueFloatArray(const std::vector<float>&) {}
    virtual const std::vector<platform::Gradient>& GetValueGradientArray() const { return Empty<platform::Gradient>(); }
    virtual void SetValueGradientArray(int /*lengh*/) {}
    // Lets code change the length of an array record without knowing its element type. Single
    // records keep this empty body.
    virtual void ArrayElementChange(int /*ElementID*/) {}

protected:
    // The array getters return references, so the default needs an object that outlives the call;
    // a temporary would dangle. There is one shared vector for each T, const so that no caller can
    // fill it for the rest.
    template <class T> static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }
};

// One record kind per value type, each generated from these two templates.
template <class V> struct SVR_Access;

// Holds just the data. The accessors have to come from the derived classes because each value type
// uses differently named virtuals.
template <class V>
class SVR_Single : public S_VarModule {
public:
    // The braces matter for plain types: a new float record starts at 0 instead of an
    // indeterminate value.
    V value{};
};

// Appending and removing are written once here for all element types, which requires V to be
// default constructible.
template <class V>
class SVR_Array : public S_VarModule {
public:
    std::vector<V> value;
    // Negative: append one default element; otherwise remove that element.
    void ArrayElementChange(int ElementID) override {
        // The negative test must come first, since a negative int cast to size_t becomes a huge
        // index. For floats {1, 2, 3}, ElementID -1 gives {1, 2, 3, 0}, 1 gives {1, 3}, and 3 is
        // past the end and changes nothing.
        if (ElementID < 0) value.emplace_back();
        else if (static_cast<size_t>(ElementID) < value.size()) value.erase(value.begin() + ElementID);
    }
};

class SVR_Vector3 : public SVR_Single<platform::Vector3> {
public:
    platform::Vector3 GetValueVector3() const override { return value; }
    void SetValueVector3(platform::Vector3 v) override { value = v; }
};
class SVR_Vector3_R : public SVR_Array<platform::Vector3> {
public:
    const std::vector<platform::Vector3>& GetValueVector3Array() const override { return value; }
    // Replaces the whole vector, so the length follows the argument. It has to equal the number of
    // targets for SSC_Multi to pair the values correctly.
    void SetValueVector3Array(const std::vector<platform::Vector3>& v) override { value = v; }
};
class SVR_Vector2 : public SVR_Single<platform::Vector2> {
public:
    platform::Vector2 GetValueVector2() const override { return value; }
    void SetValueVector2(platform::Vector2 v) override { value = v; }
};
class SVR_Vector2_R : public SVR_Array<platform::Vector2> {
public:
    const std::vector<platform::Vector2>& GetValueVector2Array() const override { return value; }
    void SetValueVector2Array(const std::vector<platform::Vector2>& v) override { value = v; }
};
class SVR_Quaternion : public SVR_Single<platform::Quaternion> {
public:
    platform::Quaternion GetValueQuaternion() const override { return value; }
    void SetValueQuaternion(platform::Quaternion v) override { value = v; }
};
class SVR_Quaternion_R : public SVR_Array<platform::Quaternion> {
public:
    const std::vector<platform::Quaternion>& GetValueQuaternionArray() const override { return value; }
    void SetValueQuaternionArray(const std::vector<platform::Quaternion>& v) override { value = v; }
};
// The record behind the alpha and fill properties, whose Value is float.
class SVR_Float : public SVR_Single<float> {
public:
    float GetValueFloat() const override { return value; }
    void SetValueFloat(float v) override { value = v; }
};
class SVR_Float_R : public SVR_Array<float> {
public:
    const std::vector<float>& GetValueFloatArray() const override { return value; }
    void SetValueFloatArray(const std::vector<float>& v) override { value = v; }
};
// Holds all four channels. Whether the alpha is used is decided when the value is written:
// ColorRGB drops it, ColorRGBA applies it.
class SVR_Color : public SVR_Single<platform::Color> {
public:
    platform::Color GetValueColor() const override { return value; }
    void SetValueColor(platform::Color v) override { value = v; }
};
class SVR_Color_R : public SVR_Array<platform::Color> {
public:
    const std::vector<platform::Color>& GetValueColorArray() const override { return value; }
    void SetValueColorArray(const std::vector<platform::Color>& v) override { value = v; }
};

// How a source component reads and writes the record of its value type.
template <> struct SVR_Access<platform::Vector3> {
    using Single = SVR_Vector3;
    using Array = SVR_Vector3_R;
    // Uses the virtual getter instead of a cast, so a record of another kind gives a default
    // vector and not undefined behaviour.
    static platform::Vector3 Get(const S_VarModule& m) { return m.GetValueVector3(); }
    static const std::vector<platform::Vector3>& GetArray(const S_VarModule& m) { return m.GetValueVector3Array(); }
    static platform::Vector3 Blend(platform::Vector3 a, platform::Vector3 b, float c) {
        // Unclamped, so a curve that overshoots carries the value past its end: a component going
        // from 0 to 10 reaches 12 at c = 1.2.
        return platform::Vector3::LerpUnclamped(a, b, c);
    }
};
template <> struct SVR_Access<platform::Vector2> {
    using Single = SVR_Vector2;
    using Array = SVR_Vector2_R;
    static platform::Vector2 Get(const S_VarModule& m) { return m.GetValueVector2(); }
    static const std::vector<platform::Vector2>& GetArray(const S_VarModule& m) { return m.GetValueVector2Array(); }
    static platform::Vector2 Blend(platform::Vector2 a, platform::Vector2 b, float c) {
        return platform::Vector2::LerpUnclamped(a, b, c);
    }
};
template <> struct SVR_Access<platform::Quaternion> {
    using Single = SVR_Quaternion;
    using Array = SVR_Quaternion_R;
    static platform::Quaternion Get(const S_VarModule& m) { return m.GetValueQuaternion(); }
    static const std::vector<platform::Quaternion>& GetArray(const S_VarModule& m) {
        return m.GetValueQuaternionArray();
    }
    static platform::Quaternion Blend(platform::Quaternion a, platform::Quaternion b, float c);
};
template <> struct SVR_Access<float> {
    using Single = SVR_Float;
    using Array = SVR_Float_R;
    static float Get(const S_VarModule& m) { return m.GetValueFloat(); }
    static const std::vector<float>& GetArray(const S_VarModule& m) { return m.GetValueFloatArray(); }
    // Also unclamped: 2 and 4 at c = 1.5 give 5. At c = 1 rounding can leave the result a last
    // digit away from b, so do not test it for exact equality.
    static float Blend(float a, float b, float c) { return a + (b - a) * c; }
};
template <> struct SVR_Access<platform::Color> {
    using Single = SVR_Color;
    using Array = SVR_Color_R;
    static platform::Color Get(const S_VarModule& m) { return m.GetValueColor(); }
    static const std::vector<platform::Color>& GetArray(const S_VarModule& m) { return m.GetValueColorArray(); }
    // Blends alpha together with the other channels; the property's Set decides whether that alpha
    // reaches the target.
    static platform::Color Blend(platform::Color a, platform::Color b, float c) {
        return platform::Color::LerpUnclamped(a, b, c);
    }
};
