#pragma once

#include <functional>
#include <string>
#include <vector>

// Records of a multiple-choice dialog: a sequence of questions, each with its
// choices and what each choice answers.
namespace MultiChoiceNameSpace {

struct MultiChoiceElement {
    std::string mainText;
    std::function<void()> onChosen;
    std::string responseText;
    bool Used = false;

    std::string ToString() const { return "Q: " + mainText + " A: " + responseText; }
};

struct MultiChoiceSet {
    std::string mainChoiceText;
    std::vector<MultiChoiceElement> allchoices;
};

}  // namespace MultiChoiceNameSpace

struct MultiChoiceSequance {
    std::vector<MultiChoiceNameSpace::MultiChoiceSet> sequance;
};
