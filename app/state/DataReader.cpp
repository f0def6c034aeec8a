/*
 * Reads one text at a time for the app. ReadTextFile stops the read in progress and starts
 * ReadRoutine on the caller's component; g_read keeps that component and the task, so the next
 * call can stop them.
 */
#include "app/state/DataReader.h"

#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/services/net/TextLoader.h"

using namespace platform;

namespace app {

namespace {

// The one read in progress.
struct RunningRead {
    Ref<Component> host;
    TaskHandle task;
};
RunningRead g_read;

FrameTask ReadRoutine(std::string address, DataReader::TextCallback onFinished) {
    auto request = TextLoader::Load(address);
    co_await WaitForOperation(request);
    // Cleared before the callback, which may itself start a read: that call must not stop this
    // routine, nor have its own entry wiped afterwards.
    g_read = {};
    if (!request->succeeded()) {
        Debug::LogError("cannot read the text at " + address + ": " + request->error());
        if (onFinished) onFinished(std::nullopt);
        co_return;
    }
    if (onFinished) onFinished(request->text());
}

}  // namespace

bool DataReader::ReportUnreadable(const std::string& path, const std::string& error) {
    Debug::LogError("cannot read " + path + ": " + error);
    return false;
}

void DataReader::ReadTextFile(const std::string& FileName, TextCallback On_Finished, Component* _This) {
    // The stopped read's callback is not called.
    if (Component* host = g_read.host.get()) host->StopCoroutine(g_read.task);
    g_read = {};
    // The earlier read is stopped even if the new one is refused here, and this refusal reaches
    // the callback before ReadTextFile returns.
    if (!_This || _This->IsDestroyed() || !_This->gameObject()->activeInHierarchy()) {
        Debug::LogError("cannot read " + FileName + ": no active component to run the read on");
        if (On_Finished) On_Finished(std::nullopt);
        return;
    }
    g_read.host.Reset(_This);
    g_read.task = _This->StartCoroutine(ReadRoutine(FileName, std::move(On_Finished)));
}

}  // namespace app
