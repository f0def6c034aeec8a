#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/FrameTask.h"
#include "platform/services/net/Http.h"

namespace platform {

// A text being read from an address. Like every request it is done on a frame
// after the one that asked for it, so callers never come to rely on a read that
// happens to finish at once.
class TextRequest : public AsyncOperation {
public:
    explicit TextRequest(std::string address);

    bool isDone() const override;
    const std::string& address() const { return address_; }
    // Done, and the text was read.
    bool succeeded() const { return isDone() && !failed_; }
    // The text read, or "" on failure.
    const std::string& text() const { return text_; }
    // Why it failed, or "".
    const std::string& error() const { return error_; }

    // For loaders: one of these ends the request.
    void Finish(std::string text);
    void Fail(std::string error);
    // Ends with the answer of a web request once it is done.
    void FinishFrom(std::shared_ptr<HttpRequest> request);

private:
    void Settle() const;
    mutable std::shared_ptr<HttpRequest> web_;
    std::string address_;
    mutable std::string text_;
    mutable std::string error_;
    mutable bool finished_ = false;
    mutable bool failed_ = false;
    std::optional<uint64_t> firstDoneFrame_;  // none without a running runtime
};

struct TextLoader {
    // Reads a text from a file path, a file:// address or an http(s):// address
    // (through the request engine, with its time-outs and cap). Await the request
    // in a frame task (WaitForOperation) or poll it once per frame.
    static std::shared_ptr<TextRequest> Load(const std::string& address);

    // The local path that a file path or file:// address names; none (with the
    // reason) for any other address.
    static std::optional<std::string> LocalPath(const std::string& address, std::string* error = nullptr);
};

}  // namespace platform
