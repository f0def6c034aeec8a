/*
 * Builds a move component for a state machine in which each state holds one position per page.
 * InitLayout removes the component of an earlier run, adds states until there is one per page,
 * records PositionsOfState for each state and snaps to state 0 at the end of the frame.
 */
#include "toolkit/ui/KUI_MultiPageLayout.h"

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

std::vector<platform::Vector2> KUI_MultiPageLayout::PositionsOfState(int state) const {
    std::vector<platform::Vector2> out;
    auto* own = dynamic_cast<const platform::RectTransform*>(transform());
    float ownWidth = own ? own->rect().width : 0;
    for (size_t j = 0; j < pages.size(); ++j) {
        const platform::RectTransform* page = pages[j].get();
        if (!page) {
            // A missing page still takes an entry, so positions keep the same index as pages.
            out.emplace_back();
            continue;
        }
        // Side by side, a page stands its own width times its distance from the state: in state 1,
        // pages 400 wide stand at -400, 0 and 400. The index is cast to int because an unsigned
        // difference would wrap. In the other option, pages before the state move one layout width
        // left and the rest lie stacked at 0.
        if (option == Option::SideToSide)
            out.push_back({page->rect().width * static_cast<float>(static_cast<int>(j) - state), page->anchoredPosition().y});
        else if (state > 0 && static_cast<int>(j) < state)
            out.push_back({-ownWidth, 0});
        else
            out.push_back({0, 0});
    }
    return out;
}

void KUI_MultiPageLayout::InitLayout() {
    KBUI_LayoutBase::InitLayout();
    KState* state = sMain.get();
    if (!state) {
        platform::Debug::LogError("KUI_MultiPageLayout on " + gameObject()->GetPath() + " has no state machine", this);
        return;
    }
    // A layout run again replaces the move it built before.
    for (size_t i = 0; i < state->components.size(); ++i)
        if (pageMove_ && state->components[i].get() == pageMove_) {
            // Removing shifts the later indexes, so the loop stops here.
            state->RemoveComponent(static_cast<int>(i));
            break;
        }
    pageMove_ = nullptr;

    // One state per page; states the scene did not give are added.
    while (state->states.size() < pages.size()) state->CreateNewState(std::make_shared<SubState>(), 0.5f);

    std::vector<std::unique_ptr<S_VarModule>> values;
    // Runs over states, not pages, so that extra states from the scene get a record too.
    for (size_t i = 0; i < state->states.size(); ++i) {
        auto record = std::make_unique<SVR_Vector2_R>();
        record->name = "UI Move";
        record->value = PositionsOfState(static_cast<int>(i));
        values.push_back(std::move(record));
    }
    auto move = std::make_unique<SSC_Rct_Move_R>();
    move->rtrSrc = pages;
    // The state machine takes ownership; the raw pointer is kept to recognise the component on the
    // next layout.
    pageMove_ = static_cast<SSC_Rct_Move_R*>(state->AddNewComponent(std::move(move), std::move(values)));

    platform::Ref<KState> keep(state);
    snapTask_ = KCouroutine::Start_WaitEndFrame(
        [keep] {
            // The state machine may be gone by the end of the frame.
            if (!keep) return;
            keep->stateCount = static_cast<int>(keep->states.size());
            keep->SnapTo(0);
        },
        this);
}

}  // namespace Kest
