#include "app/Histories.h"

#include "recording/FormatProfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string THistory::AddMessage(const std::string& text) { return AddMessage(text, DateTimeNow()); }

std::string THistory::AddMessage(const std::string& text, double now) {
  const std::string line = DateToText(now) + "\t" + TimeToText(now) + "\t" + text;
  if (WriteLine(line)) {
    failing_ = false;
  } else if (!failing_) {
    failing_ = true;
    if (OnWriteFailed) OnWriteFailed(file_.string() + ": " + std::strerror(errno));
  }
  if (lines_.size() >= MaxLines) lines_.pop_front();
  lines_.push_back(line);
  return line;
}

bool THistory::WriteLine(const std::string& line) {
  std::FILE* f = std::fopen(file_.c_str(), started_ ? "a" : "w");
  if (!f) return false;
  const std::string text = line + "\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) started_ = true;
  return ok;
}

std::string TransferErrorText(const std::string& displayName, const std::string& caption,
                              const std::string& waitResult, const std::string& transferState,
                              const std::string& message) {
  return displayName + " \t" + caption + " \t" + waitResult + " @ " + transferState + " \t" + message;
}

std::string RecordingErrorText(const std::string& fileName, const std::string& reason) {
  return "Recording \t" + fileName + " \t" + reason;
}

std::string DeviceStatusText(const std::string& displayName, const std::string& caption,
                             const std::string& statusType, const std::string& message) {
  return displayName + " \t" + caption + " \t" + statusType + " \t" + message;
}

std::string AlarmText(const std::string& listCaption, const std::string& setCaption, const std::string& trackName,
                      const std::string& status) {
  return listCaption + "\t" + setCaption + "\t" + trackName + "\t" + status;
}
