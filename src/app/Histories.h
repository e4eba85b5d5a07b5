#pragma once
// The alarm, communication error and device status histories: the lines a
// history window shows and the report file in the data folder that every
// line goes to.

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

inline constexpr const char* AlarmReportFile = "AlarmReport.Txt";
inline constexpr const char* ErrorReportFile = "ErrorReport.Txt";
inline constexpr const char* DeviceStatusFile = "DeviceStatus.Txt";

class THistory {
public:
  // A window shows at most this many lines; older ones leave it (the
  // report file keeps them).
  static constexpr size_t MaxLines = 201;

  explicit THistory(std::filesystem::path reportFile) : file_(std::move(reportFile)) {}

  const std::filesystem::path& ReportFile() const { return file_; }

  // Date (short date format), tab, time (long time format), tab, text. The
  // first line of a run makes the report file anew, the later ones are
  // appended (the file is opened and closed for each). The line stays in
  // the window whether or not the file took it. Returns the line.
  std::string AddMessage(const std::string& text, double now);
  std::string AddMessage(const std::string& text);

  const std::deque<std::string>& Lines() const { return lines_; }
  // Empties the window; the report file keeps its lines.
  void Clear() { lines_.clear(); }

  // Told once when the report file cannot be written, and again only after
  // it could be written in between.
  std::function<void(const std::string& problem)> OnWriteFailed;

private:
  bool WriteLine(const std::string& line);

  std::filesystem::path file_;
  std::deque<std::string> lines_;
  bool started_ = false;
  bool failing_ = false;
};

// The texts the main window gives the histories; fields apart by tabs.
// Device display name, caption, wait result @ transfer state, message.
std::string TransferErrorText(const std::string& displayName, const std::string& caption,
                              const std::string& waitResult, const std::string& transferState,
                              const std::string& message);
// Device display name, caption, status type, message.
std::string DeviceStatusText(const std::string& displayName, const std::string& caption,
                             const std::string& statusType, const std::string& message);
// "Recording", the track file, why it failed.
std::string RecordingErrorText(const std::string& fileName, const std::string& reason);
// Track list caption, set caption, track name, alarm status.
std::string AlarmText(const std::string& listCaption, const std::string& setCaption, const std::string& trackName,
                      const std::string& status);
