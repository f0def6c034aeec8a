/*
 * Turns a launch flag into a run that tests the network once and ends with an exit code a script
 * can read. AddIfAsked makes the object that carries the component; Start loads the settings and
 * begins the test, and the test's callback prints the result and quits.
 */
#include "app/network/ServerCheck.h"

#include <cstdio>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/host/Launch.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "toolkit/network/KNetwork.h"
#include "toolkit/network/KNetworkSettings.h"

namespace app {

bool ServerCheck::AddIfAsked() {
    const platform::LaunchOptions* o = platform::CurrentLaunchOptions();
    // Without launch options or without the flag no object is made, and the guide starts as usual.
    if (!o || !o->extra.count(kFlag)) return false;
    auto* go = platform::GameObject::Create("Server Check");
    platform::Runtime::Get().MarkDontDestroyOnLoad(go);
    go->AddComponent<ServerCheck>();
    return true;
}

void ServerCheck::Start() {
    auto settings = Kest::KNetworkSettings::Load();
    const std::string url = settings.networkCheckURL;
    std::printf("Network check: asking %s\n", url.c_str());
    // Output to a file or a pipe is usually buffered, so it is flushed by hand to be readable
    // while the test still waits.
    std::fflush(stdout);
    Kest::KNetwork network(this);
    network.TestNetwork(
        url,
        [url](const std::string& text, Kest::DownloadStatus status) {
            bool ok = status == Kest::DownloadStatus::TEST_SUCCESS;
            // The answer may be anything a server sends: a short, printable excerpt of it.
            std::printf("Network check: %s from %s: %s\n", Kest::ToString(status), url.c_str(),
                        platform::Debug::Excerpt(text).c_str());
            std::fflush(stdout);
            platform::Application::Quit(ok ? 0 : 1);
        },
        settings.networkCheckAttempts);
}

}  // namespace app
