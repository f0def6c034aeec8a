/*
 * Turns a target holder and a property description into components that capture live values into
 * records and later write a blend of two records back. The macros generate the holders; SSC_Single
 * and SSC_Multi derive from one and add Init, Execute and SnapTo. Link or HardLink has to run
 * before Init if the record is to hold live values, because Init ignores its host argument and
 * reads from the linked field. Records travel as S_VarModule and are read through SVR_Access, so a
 * record of another value type yields defaults instead of an error. Missing targets and unequal
 * lengths are reported through ReferenceReport.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "toolkit/animation/ReferenceReport.h"
#include "toolkit/animation/S_VarModule.h"
#include "toolkit/animation/T_Module.h"

// One animated property of a KState: which target, which property. It makes
// the value records its states store, and blends between two of them.
class S_SourceComponent {
public:
    S_SourceComponent() = default;
    virtual ~S_SourceComponent() = default;

    // The generated classes set this to the property's display name, and Init copies it into the
    // records it makes unless the property supplies its own.
    std::string name;

    // The owning pointer is passed by reference because the generated overrides replace the
    // record. The old record is destroyed then, so references into it must not be kept across the
    // call.
    virtual void Init(platform::Component* host, std::unique_ptr<S_VarModule>& varModule);
    virtual void Link(platform::Component* /*host*/) {}
    virtual void HardLink(platform::Component* /*host*/) {}
    // Empty in the base, so a component that does not override it leaves its target untouched and
    // reports nothing.
    virtual void Execute(float /*curveValue*/, const S_VarModule& /*fromModule*/, const S_VarModule& /*toModule*/) {}
    virtual void SnapTo(const S_VarModule& /*varModule*/) {}
    virtual std::string GetSourceName() const { return {}; }
    virtual std::vector<std::string> GetSourceArrayNames() const { return {}; }
    virtual void RemoveAt(std::unique_ptr<S_VarModule>& /*varModule*/, int /*id*/) {}
    virtual void OnCreated() {}

    void SetOwner(platform::Component* owner) { report_.SetOwner(owner); }
    // Kind name for messages ("SSC_TR_Move").
    virtual std::string SourceKindName() const { return KindName(typeid(*this)); }

protected:
    void ReportMissingTarget() const { report_.Once(SourceKindName(), "has no target"); }
    void ReportArrayMismatch() const {
        report_.Once(SourceKindName(), "has a value record of another length than its targets");
    }

private:
    // Private, so derived classes report through the two wrappers above, which put the kind name
    // into each message.
    ReferenceReport report_;
};

// ---- target bases: the field that holds the target(s) and how Link finds them

namespace source_targets {

// A null component and a component without a game object both give the fallback text. That text
// must not be null, since a std::string is built from it.
inline std::string NameOf(const platform::Component* c, const char* none) {
    return c && c->gameObject() ? c->gameObject()->name() : std::string(none);
}

}  // namespace source_targets

// One target: the first of its kind on the host or its active descendants.
#define QM_SSC_SINGLE_BASE(Base, Kind, field)                                                       \
    class Base : public S_SourceComponent {                                                         \
    public:                                                                                         \
        using Target = Kind;                                                                        \
        platform::Ref<Kind> field;                                                                  \
        void Link(platform::Component* host) override {                                             \
            if (!field) HardLink(host);                                                             \
        }                                                                                           \
        void HardLink(platform::Component* host) override { field.Reset(module_targets::First<Kind>(host)); } \
        std::string GetSourceName() const override { return source_targets::NameOf(field.get(), "Empty"); } \
        Kind* target() const { return field.get(); }                                                \
    }

// Every target of its kind on the host and its active descendants.
#define QM_SSC_MULTI_BASE(Base, Kind, field)                                                        \
    class Base : public S_SourceComponent {                                                         \
    public:                                                                                         \
        using Target = Kind;                                                                        \
        std::vector<platform::Ref<Kind>> field;                                                     \
        void Link(platform::Component* host) override {                                             \
            if (field.empty()) HardLink(host);                                                      \
        }                                                                                           \
        void HardLink(platform::Component* host) override { field = module_targets::All<Kind>(host); } \
        std::vector<std::string> GetSourceArrayNames() const override {                             \
            std::vector<std::string> names;                                                         \
            for (auto& t : field) names.push_back(source_targets::NameOf(t.get(), "Null"));         \
            return names;                                                                           \
        }                                                                                           \
        const std::vector<platform::Ref<Kind>>& targets() const { return field; }                   \
    }

// ---- the concrete components, generated from a target base and a property.
// A property names its value type, reads and writes it on a target, and gives
// the kind and display names (and, for some, another name for a single record).

template <class Base, class Prop>
class SSC_Single : public Base {
public:
    using Value = typename Prop::Value;
    using Access = SVR_Access<Value>;

    // The this-> is required: name lives in a base that depends on a template parameter, and
    // unqualified lookup does not search there.
    SSC_Single() { this->name = Prop::displayName; }
    // Restores the display name if it was changed after construction.
    void OnCreated() override { this->name = Prop::displayName; }
    // Built from the property because typeid sees the template instance and knows nothing of the
    // alias it is used under.
    std::string SourceKindName() const override { return std::string("SSC_") + Prop::kind; }

    void Init(platform::Component*, std::unique_ptr<S_VarModule>& varModule) override {
        auto record = std::make_unique<typename Access::Single>();
        // Decided at compile time, so a property without singleRecordName still compiles. ImgFade
        // records are named " Fade", while ImgFill records take the component's name.
        if constexpr (requires { Prop::singleRecordName; }) record->name = Prop::singleRecordName;
        else record->name = this->name;
        // Without a target the record keeps its default value but is still stored, so varModule is
        // not null after Init.
        if (auto* t = this->target()) record->value = Prop::Get(*t);
        varModule = std::move(record);
    }
    void Execute(float curveValue, const S_VarModule& fromModule, const S_VarModule& toModule) override {
        auto* t = this->target();
        if (!t) return this->ReportMissingTarget();
        // Curve value 0 stands for fromModule and 1 for toModule. For floats 2 and 6, a curve
        // value of 0.25 writes 3.
        Prop::Set(*t, Access::Blend(Access::Get(fromModule), Access::Get(toModule), curveValue));
    }
    // Writes one record unblended, for jumping straight to a state.
    void SnapTo(const S_VarModule& varModule) override {
        auto* t = this->target();
        if (!t) return this->ReportMissingTarget();
        Prop::Set(*t, Access::Get(varModule));
    }
};

// Pairs by index: element i of a record belongs to target i. Reordering or relinking the targets
// without rebuilding the records moves values to other targets.
template <class Base, class Prop>
class SSC_Multi : public Base {
public:
    using Value = typename Prop::Value;
    using Access = SVR_Access<Value>;

    SSC_Multi() { this->name = Prop::displayName; }
    void OnCreated() override { this->name = Prop::displayName; }
    std::string SourceKindName() const override { return std::string("SSC_") + Prop::kind + "_R"; }

    void Init(platform::Component*, std::unique_ptr<S_VarModule>& varModule) override {
        auto record = std::make_unique<typename Access::Array>();
        record->name = this->name;
        // A null target still adds a default value, which keeps the record as long as the target
        // list. With three targets and the second one null, the record has three values and the
        // third still belongs to the third target.
        for (auto& t : this->targets()) record->value.push_back(t ? Prop::Get(*t.get()) : Value{});
        varModule = std::move(record);
    }
    void Execute(float curveValue, const S_VarModule& fromModule, const S_VarModule& toModule) override {
        // These are references into the records, so the records must stay alive and unresized
        // during the call. A record of another kind gives an empty array here.
        const auto& from = Access::GetArray(fromModule);
        const auto& to = Access::GetArray(toModule);
        // Both lengths are handed over for comparison with the target list. The lambda indexes
        // from and to without a bounds check of its own, so it depends on that comparison.
        Report(module_targets::ApplyEach(this->targets(), {from.size(), to.size()}, [&](auto& t, size_t i) {
            Prop::Set(t, Access::Blend(from[i], to[i], curveValue));
        }));
    }
    void SnapTo(const S_VarModule& varModule) override {
        const auto& values = Access::GetArray(varModule);
        Report(module_targets::ApplyEach(this->targets(), {values.size()},
                                         [&](auto& t, size_t i) { Prop::Set(t, values[i]); }));
    }

private:
    // One result covers the whole pass, so a call reports at most one of the two problems. Any
    // other result is silent.
    void Report(module_targets::ApplyResult r) const {
        if (r == module_targets::ApplyResult::MissingTarget) this->ReportMissingTarget();
        else if (r == module_targets::ApplyResult::ArrayMismatch) this->ReportArrayMismatch();
    }
};
