#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace app {

// JSON-file utilities for development and tools.
struct DataReader {
    // The record stored in location/filename+extention, or none (logged) when
    // there is no such file or it does not read as that record.
    template <class T>
    static std::optional<T> LoadJsonData(const std::string& location, const std::string& filename,
                                         const std::string& extention);

    // Writes the record as JSON to location/filename, replacing the file.
    template <class T>
    static bool SaveJsonData(const std::string& location, const std::string& filename, const T& targetClass);

    // Reads the text at an address (a file path or a file:// address) in a frame
    // task hosted on _This and hands it to On_Finished on a later frame. One read
    // at a time: a read still running from an earlier call is stopped first. A
    // read that fails is logged as an error and On_Finished gets none, so the
    // caller never waits for a text that will not come (nor takes it for an empty one).
    using TextCallback = std::function<void(const std::optional<std::string>& text)>;
    static void ReadTextFile(const std::string& FileName, TextCallback On_Finished, platform::Component* _This);

private:
    static bool ReportUnreadable(const std::string& path, const std::string& error);
};

template <class T>
std::optional<T> DataReader::LoadJsonData(const std::string& location, const std::string& filename,
                                          const std::string& extention) {
    std::string path = platform::Path::Combine(location, filename + extention);
    if (!platform::Files::Exists(path)) {
        platform::Debug::Log(path + " PATH does not exist");
        return std::nullopt;
    }
    std::string error;
    auto text = platform::Files::ReadAllText(path, &error);
    if (!text) {
        ReportUnreadable(path, error);
        return std::nullopt;
    }
    auto value = platform::Json::FromJson<T>(*text, &error);
    if (!value) ReportUnreadable(path, error);
    return value;
}

template <class T>
bool DataReader::SaveJsonData(const std::string& location, const std::string& filename, const T& targetClass) {
    std::string path = platform::Path::Combine(location, filename);
    std::string error;
    if (platform::Files::WriteAllText(path, platform::Json::ToJson(targetClass), &error)) return true;
    platform::Debug::LogError("cannot write " + path + ": " + error);
    return false;
}

}  // namespace app
