#pragma once
// Which capture layer the video view uses: settings "VideoView"/"Backend"
// ("auto", "v4l2", "synthetic" or "none"), overridden by the environment
// variable VINDREL_VIDEO_BACKEND. "auto" is the synthetic camera on a
// simulated line, else Video4Linux2; "none" means no video support.

#include <memory>
#include <string_view>

class TIniFile;
class TVideoSource;

enum class TVideoBackend { Auto, V4l2, Synthetic, None };

constexpr const char* VideoBackendSection = "VideoView";
constexpr const char* VideoBackendKey = "Backend";
constexpr const char* VideoBackendVariable = "VINDREL_VIDEO_BACKEND";

// Case is ignored; an unknown text is Auto.
TVideoBackend ParseVideoBackend(std::string_view text);
// The backend in use: env (nullptr or empty: not set) over the setting,
// Auto resolved by the line. Never Auto.
TVideoBackend ChooseVideoBackend(std::string_view setting, const char* env, bool simulatedLine);
// From the settings file (nullptr: none) and the process environment.
TVideoBackend ChooseVideoBackend(const TIniFile* settings, bool simulatedLine);
// nullptr for None.
std::unique_ptr<TVideoSource> MakeVideoSource(TVideoBackend backend);
