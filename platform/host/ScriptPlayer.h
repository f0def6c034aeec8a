#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/services/input/Input.h"

namespace platform {

class InputSystem;

// A scripted visit: one command a line, blank lines and lines starting with
// '#' ignored. Coordinates are pixels of the 1080 x 1920 reference screen from
// its bottom-left corner (y up), scaled to the real screen per axis.
//   wait SECONDS                      tap X Y            tap OBJECT_PATH
//   drag X1 Y1 X2 Y2 SECONDS [hold]   pinch X Y FROM_DISTANCE TO_DISTANCE SECONDS
//   release (lifts the finger a "drag ... hold" left down, where it is)
//   twist X Y DISTANCE DEGREES SECONDS (counter-clockwise positive)
//   key [shift+]NAME  type TEXT       screenshot NAME
//   expect OBJECT_PATH active|inactive                quit
// Object paths are object names from the scene root separated by '/', and may
// contain spaces.
struct ScriptCommand {
    enum class Kind { Wait, TapPoint, TapObject, Drag, Release, Pinch, Twist, Key, Type, Screenshot, Expect, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;
    Vector2 a, b;       // points (reference pixels)
    float from = 0, to = 0;  // pinch distances; twist distance and degrees
    std::string path;   // object path, or screenshot name
    std::string text;   // typed text
    KeyCode key = KeyCode::None;
    KeyCode modifier = KeyCode::None;  // held with the key: "key shift+tab"
    bool expectActive = true;
    bool hold = false;  // a drag that leaves its finger down
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;

    // None (with "FILE:LINE: why" in error) on the first bad line.
    static std::optional<Script> Parse(const std::string& text, const std::string& file, std::string* error);
    static std::optional<Script> Load(const std::string& path, std::string* error);
};

// Plays a script through the input stream, one step per frame (in
// EarlyUpdate, before the input is read). A tap is a finger down for one
// frame; drags, pinches and twists move their fingers every frame. A path
// that names no object, an object that is not on screen, or a failed expect
// stops the run with exit code 1 and "FILE:LINE: why" on standard error.
class ScriptPlayer : public Subsystem {
public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    // screenshotDir empty: screenshot commands are skipped (with a note).
    // quitAtEnd: the run ends when the script does.
    ScriptPlayer(Script script, InputSystem* input, std::string screenshotDir, bool quitAtEnd);

    void EarlyUpdate() override;

    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

    static Vector2 ReferenceToScreen(Vector2 reference);
    // Screen position of an object's centre: its rectangle's centre on its
    // canvas, or its renderer's (else collider's, else own) position seen by the
    // main camera. None, with the reason, when it is not on screen.
    static std::optional<Vector2> ScreenCentreOf(GameObject* g, std::string* why);
    // An object by path from a scene root, in any loaded scene.
    static GameObject* FindByPath(const std::string& path);

private:
    bool Step(const ScriptCommand& c, bool first);
    void Fail(const ScriptCommand& c, const std::string& why);
    void Finger(int id, int kind, Vector2 screen);

    Script script_;
    InputSystem* input_;
    std::string screenshotDir_;
    bool quitAtEnd_;
    size_t pc_ = 0;
    bool active_ = false;
    int frame_ = 0;
    double elapsed_ = 0;
    double motionStart_ = 0;
    Vector2 target_;
    bool releaseNext_ = false;
    std::optional<Vector2> held_;  // screen point of a finger a drag left down
    bool finished_ = false;
    bool failed_ = false;
    bool warnedNoDir_ = false;
    std::string failure_;
};

}  // namespace platform
