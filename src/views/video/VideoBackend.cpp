#include "views/video/VideoBackend.h"

#include <cstdlib>
#include <string>

#include "recording/IniFile.h"
#include "recording/NameCompare.h"
#include "views/video/SyntheticVideoSource.h"
#include "views/video/V4l2VideoSource.h"

TVideoBackend ParseVideoBackend(std::string_view text) {
  if (SameName(text, "v4l2"))
    return TVideoBackend::V4l2;
  if (SameName(text, "synthetic"))
    return TVideoBackend::Synthetic;
  if (SameName(text, "none"))
    return TVideoBackend::None;
  return TVideoBackend::Auto;
}

TVideoBackend ChooseVideoBackend(std::string_view setting, const char* env, bool simulatedLine) {
  TVideoBackend b = ParseVideoBackend(env && *env ? std::string_view(env) : setting);
  if (b == TVideoBackend::Auto)
    b = simulatedLine ? TVideoBackend::Synthetic : TVideoBackend::V4l2;
  return b;
}

TVideoBackend ChooseVideoBackend(const TIniFile* settings, bool simulatedLine) {
  const std::string setting = settings ? settings->ReadString(VideoBackendSection, VideoBackendKey, "auto") : "auto";
  return ChooseVideoBackend(setting, std::getenv(VideoBackendVariable), simulatedLine);
}

std::unique_ptr<TVideoSource> MakeVideoSource(TVideoBackend backend) {
  switch (backend) {
    case TVideoBackend::Synthetic:
      return std::make_unique<TSyntheticVideoSource>();
    case TVideoBackend::V4l2:
    case TVideoBackend::Auto:
      return std::make_unique<TV4l2VideoSource>();
    case TVideoBackend::None:
      break;
  }
  return nullptr;
}
