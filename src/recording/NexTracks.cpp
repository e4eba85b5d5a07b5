#include "recording/NexTracks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/IniUpdate.h"
#include "recording/TrackList.h"

const char* AlarmStatusText(TAlarmStatus status) {
  switch (status) {
    case asAlarmLow: return "Alarm Low";
    case asWarningLow: return "Warning Low";
    case asNoAlarm: return "No Alarm";
    case asWarningHigh: return "Warning High";
    case asAlarmHigh: return "Alarm High";
  }
  return "";
}

namespace {

// At most `max` words.
std::vector<std::string_view> Words(std::string_view text, size_t max = SIZE_MAX) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size() && words.size() < max) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::string TrackAlarmsToText(const TTrackAlarms& limits) {
  std::string text;
  for (float limit : limits) {
    if (!text.empty()) text += ' ';
    text += FormatFixed(limit, 1, 5);
  }
  return text;
}

bool TextToTrackAlarms(std::string_view text, TTrackAlarms& limits) {
  const auto words = Words(text);
  if (words.size() != limits.size()) return false;
  TTrackAlarms read{};
  for (size_t j = 0; j < read.size(); ++j) {
    double v = 0.0;
    if (!TextToFloat(words[j], v)) return false;
    read[j] = static_cast<float>(v);
  }
  limits = read;
  return true;
}

TAlarmStatus NextAlarmStatus(float v, const TTrackAlarms& limits, TAlarmStatus previous) {
  // Walk from the previous status; a value equal to a limit takes the lower status.
  int c = std::min<int>(previous, 3);
  while (c > 0 && v < limits[c]) --c;
  while (c <= 3 && v > limits[c]) ++c;
  return static_cast<TAlarmStatus>(c);
}

char TemperatureScale(std::string_view s) {
  if (s == "\xC2\xB0" "C" || s == "\xB0" "C") return 'C';
  if (s == "\xC2\xB0" "F" || s == "\xB0" "F") return 'F';
  return 0;
}

double ConvertedTemperature(double v, bool toFahrenheit) { return toFahrenheit ? v * 1.8 + 32.0 : (v - 32.0) / 1.8; }

TStatisticWords& StatisticWords() {
  static TStatisticWords words;
  return words;
}

namespace {

const TTracksEvent noEvent;

// Instrument error codes are no temperatures.
float Converted(float v, bool toFahrenheit) {
  return IsInstrumentErrorCode(v) ? v : static_cast<float>(ConvertedTemperature(v, toFahrenheit));
}

std::vector<int> ParseIndexMask(const std::string& text, const std::string& key) {
  std::vector<int> mask;
  const auto words = Words(text, MaxConfigCount + 1);
  if (words.size() > MaxConfigCount)
    throw ETrackError("more than " + std::to_string(MaxConfigCount) + " values (" + key + ")");
  for (std::string_view w : words) {
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size())
      throw ETrackError("'" + std::string(w) + "' is not a valid integer value (" + key + ")");
    mask.push_back(v);
  }
  return mask;
}

TTrackAlarms ParseAlarms(const std::string& text, const std::string& key) {
  TTrackAlarms limits{};
  if (!TextToTrackAlarms(text, limits))
    throw ETrackError("'" + text + "' does not hold four numbers (" + key + ")");
  return limits;
}

// The set named `name` among the components of the component named `owner`,
// looked up from `from` upwards.
TTracks* FindTracks(const TNexComponent& from, const std::string& owner, const std::string& name) {
  if (owner.empty() || name.empty()) return nullptr;
  const TNexComponent* o = from.FindInOwners(owner);
  return o ? dynamic_cast<TTracks*>(o->FindComponent(name)) : nullptr;
}

void NamesOf(const TNexComponent* c, std::string& owner, std::string& name) {
  owner.clear();
  name.clear();
  if (!c || c->ComponentName().empty()) return;
  name = c->ComponentName();
  if (c->ComponentOwner()) owner = c->ComponentOwner()->ComponentName();
}

}  // namespace

// ---- TAvgMaxMin ---------------------------------------------------------------

TAvgMaxMin::TAvgMaxMin(TTracks* owner) : owner_(owner) {
  if (owner) OnEmit = [owner](std::span<const float> values, double time) { owner->AddEntry(values, time); };
}

void TAvgMaxMin::Configure(int inputCount, bool tripleInput) {
  inputCount = std::max(inputCount, 0);
  tripleInput_ = tripleInput;
  configured_ = true;
  inputCount_ = inputCount;
  outputCount_ = tripleInput ? inputCount : 3 * inputCount;
  groupCount_ = tripleInput ? inputCount / 3 : inputCount;
  acc_.assign(outputCount_, 0.0);
  out_.assign(outputCount_, 0.0f);
  nextTime_ = startTime_ + interval_;
  Reset();
  if (!owner_) return;
  // The owner's entries belong to the former source: discard them also when
  // the number of tracks stays.
  TDestroyGuard::TScope alive(owner_->guard_);
  owner_->Clear();
  if (alive.Alive()) owner_->SetTrackCount(outputCount_);
}

void TAvgMaxMin::Reset() {
  sampleCount_ = 0;
  for (int g = 0; g < groupCount_; ++g) {
    acc_[3 * g] = 0.0;
    acc_[3 * g + 1] = -3.4e38f;
    acc_[3 * g + 2] = 3.4e38f;
  }
}

void TAvgMaxMin::Add(std::span<const float> values, double time) {
  // A chain nobody started begins at its first sample, not in 1899.
  if (!started_) SetStartTime(time);
  const int width = tripleInput_ ? 3 : 1;
  const int groups = std::min<int>(groupCount_, static_cast<int>(values.size()) / width);
  for (int g = 0; g < groups; ++g) {
    const float* v = values.data() + g * width;
    const float avg = v[0];
    const float max = tripleInput_ ? v[1] : v[0];
    const float min = tripleInput_ ? v[2] : v[0];
    double* a = acc_.data() + 3 * g;
    a[0] += avg;
    if (max > a[1]) a[1] = max;
    if (!(min >= a[2])) a[2] = min;
  }
  ++sampleCount_;
  const bool everySample = interval_ <= 0.0;
  // Interval ends are sums of doubles: a sample stamped with the end of a
  // shorter interval (statistics of statistics) may miss this end by a few
  // units of the last place, which would put it into the next interval.
  constexpr double tolerance = 0.5 / MSecsPerDay;  // half a millisecond
  if (!everySample && time < nextTime_ - tolerance) return;
  for (int g = 0; g < groupCount_; ++g) {
    out_[3 * g] = static_cast<float>(acc_[3 * g] / sampleCount_);
    out_[3 * g + 1] = static_cast<float>(acc_[3 * g + 1]);
    out_[3 * g + 2] = static_cast<float>(acc_[3 * g + 2]);
  }
  // Without an interval each sample is its own statistics entry.
  const double stamp = everySample ? time : nextTime_;
  nextTime_ += interval_;
  Reset();
  // Last: the receiver may destroy this accumulator's set.
  if (OnEmit) OnEmit(out_, stamp);
}

void TAvgMaxMin::SetInterval(double interval) {
  if (interval == interval_) return;
  if (nextTime_ == startTime_ + interval_) nextTime_ = startTime_ + interval;
  interval_ = interval;
}

void TAvgMaxMin::SetStartTime(double time) {
  startTime_ = time;
  nextTime_ = time + interval_;
  started_ = true;
  if (owner_ && owner_->chained_) owner_->chained_->statistics_.SetStartTime(time);
}

// ---- TTracks: life -------------------------------------------------------------

TTracks::TTracks(TNexComponent* owner) : TNexComponent(owner), statistics_(this) {
  if (auto* list = dynamic_cast<TTrackList*>(owner)) {
    trackList_ = list;
    UseSourceCaption = list->UseSourceCaption();
    AppendChainInfo = list->AppendChainInfo();
    OnAlarmStatusChanged = list->OnAlarmStatusChanged;
  }
}

TTracks::~TTracks() {
  Clear();
  Issue(destroyList_, TNotifyList::TFailure::Swallow, OnDestroy);
  SetDataSource(nullptr);
  SetChainedTracks(nullptr);
  if (trackList_) trackList_->RemoveTracks(this);
}

bool TTracks::Issue(TNotifyList& list, TNotifyList::TFailure failure, const TTracksEvent& event) {
  TDestroyGuard::TScope alive(guard_);
  if (!list.Notify(this, listIndex_, failure)) return false;
  if (!event) return true;
  if (failure == TNotifyList::TFailure::Propagate) {
    event(*this);
  } else {
    try {
      event(*this);
    } catch (...) {
      // Treated like one more subscriber of the kind.
    }
  }
  return alive.Alive();
}

// ---- TTracks: entries ----------------------------------------------------------

void TTracks::AddEntry(std::span<const float> values, double time) {
  int p;
  const int allocated = store_.Allocated();
  if (fillCount_ < allocated) {
    // Preallocated entries first; appending now would turn them into data.
    p = store_.Position(fillCount_++);
  } else if (allocated < maxEntryCount_ && store_.Grow(allocated + 1, maxEntryCount_)) {
    p = allocated;
    fillCount_ = allocated + 1;
  } else {
    // Without any entry the sample is lost and the next one tries again; a
    // limit of 0 would stop this set for good.
    if (allocated == 0) return;
    // Full, or memory ran out: recording goes on in the entries there are.
    maxEntryCount_ = std::min(maxEntryCount_, allocated);
    p = store_.Recycle();
    fillCount_ = allocated;
  }

  store_.Time(p) = time;
  float* v = store_.Values(p);
  const size_t n = values.size();
  if (indexMask_.empty()) {
    for (int k = 0; k < trackCount_; ++k) v[k] = static_cast<size_t>(k) < n ? values[k] : TrackMissingValue;
  } else {
    for (int k = 0; k < trackCount_; ++k) {
      const int m = indexMask_[k];
      v[k] = (m >= 0 && static_cast<size_t>(m) < n) ? values[m] : TrackMissingValue;
    }
  }

  const uint64_t layout = store_.Layout();
  if (!UpdateAlarms(p)) return;
  if (!Issue(newDataList_, TNotifyList::TFailure::Swallow, OnNewData)) return;
  if (chained_ && store_.Layout() == layout)
    chained_->statistics_.Add({store_.Values(p), static_cast<size_t>(trackCount_)}, time);
}

bool TTracks::UpdateAlarms(int p) {
  TDestroyGuard::TScope alive(guard_);
  const uint64_t layout = store_.Layout();
  const float* values = store_.Values(p);  // valid while the layout stays
  for (int k = 0; k < trackCount_; ++k) {
    TTrackInfo& t = tracks_[k];
    const TAlarmStatus s = NextAlarmStatus(values[k], t.Alarms, t.Status);
    if (s == t.Status) continue;
    t.Status = s;
    if (!OnAlarmStatusChanged) continue;
    OnAlarmStatusChanged(*this, k, s);
    if (!alive.Alive() || store_.Layout() != layout || k >= trackCount_) return false;
  }
  return true;
}

void TTracks::Clear() {
  if (store_.Allocated() > 0) {
    if (!Issue(clearList_, TNotifyList::TFailure::Swallow, OnClearTracks)) return;
    store_.Free();
  }
  fillCount_ = 0;
}

TTrackEntry TTracks::Entry(int i) const {
  if (i < 0 || i >= EntryCount()) return {};
  const int p = store_.Position(i);
  return {store_.Time(p), {store_.Values(p), static_cast<size_t>(trackCount_)}};
}

bool TTracks::Preallocate(int count) { return store_.Grow(std::min(count, maxEntryCount_), maxEntryCount_); }

void TTracks::SetMaxEntryCount(int n) {
  if (n == maxEntryCount_) return;
  if (n > MaxEntryCountLimit) throw ETrackError("MaxEntryCount limited to " + std::to_string(MaxEntryCountLimit));
  // Without a single entry a full set would have nothing to reuse.
  if (n < 1) throw ETrackError("MaxEntryCount must be at least 1");
  if (n < store_.Allocated()) {
    TDestroyGuard::TScope alive(guard_);
    Clear();
    if (!alive.Alive()) return;
  }
  maxEntryCount_ = n;
}

void TTracks::SetTrackCount(int n) {
  n = std::max(n, 0);
  if (n == trackCount_) return;
  TDestroyGuard::TScope alive(guard_);
  Clear();
  if (!alive.Alive()) return;
  TTrackInfo defaults;
  defaults.Tolerance = DefaultTolerance;
  tracks_.resize(n, defaults);
  for (int i = 0; i < n; ++i) tracks_[i].Name = "Track" + std::to_string(i);
  trackCount_ = n;
  store_.Reset(n);
  // A mask must name exactly one source value per track.
  if (indexMask_.size() != static_cast<size_t>(n)) indexMask_.clear();
  if (chained_) chained_->statistics_.Configure(n, statistics_.Configured());
}

void TTracks::SetIndexMask(std::vector<int> mask) {
  TDestroyGuard::TScope alive(guard_);
  const int n = static_cast<int>(mask.size());
  indexMask_ = std::move(mask);
  SetTrackCount(n);
  if (alive.Alive()) Clear();
}

// ---- TTracks: tracks -----------------------------------------------------------

template <class F>
void TTracks::ForChained(int i, F&& f) {
  TTracks* t = chained_;
  if (!t) return;
  TDestroyGuard::TScope alive(guard_);
  const bool triple = t->statistics_.TripleInput();
  const int first = triple ? i : 3 * i;
  const int end = triple ? i + 1 : 3 * i + 3;
  for (int k = first; k < end; ++k) {
    f(*t, k);
    if (!alive.Alive() || chained_ != t) return;
  }
}

std::string TTracks::TrackName(int i) const {
  if (!Valid(i)) return {};
  if (!IsStatistics() || !AppendChainInfo) return tracks_[i].Name;
  const TStatisticWords& w = StatisticWords();
  const std::string& word = i % 3 == 0 ? w.Avg : i % 3 == 1 ? w.Max : w.Min;
  return tracks_[i].Name + " " + word;
}

std::string TTracks::RawTrackName(int i) const { return Valid(i) ? tracks_[i].Name : std::string(); }

void TTracks::SetTrackName(int i, const std::string& name) {
  if (!Valid(i)) return;
  tracks_[i].Name = name;
  ForChained(i, [&](TTracks& t, int k) { t.SetTrackName(k, name); });
}

TTrackAlarms TTracks::TrackAlarms(int i) const { return Valid(i) ? tracks_[i].Alarms : TTrackAlarms{}; }

void TTracks::SetTrackAlarms(int i, const TTrackAlarms& limits) {
  if (!Valid(i)) return;
  const TTrackAlarms copy = limits;  // limits may be another set's
  bool changed = false;
  for (size_t j = 0; j < copy.size(); ++j) {
    if (tracks_[i].Alarms[j] != copy[j]) {
      tracks_[i].Alarms[j] = copy[j];
      changed = true;
    }
  }
  if (changed && !Issue(alarmLimitsList_, TNotifyList::TFailure::Propagate, noEvent)) return;
  ForChained(i, [&](TTracks& t, int k) { t.SetTrackAlarms(k, copy); });
}

TAlarmStatus TTracks::AlarmStatus(int i) const { return Valid(i) ? tracks_[i].Status : asNoAlarm; }

std::string TTracks::ScaleStr(int i) const { return Valid(i) ? tracks_[i].ScaleStr : std::string(); }

void TTracks::ConvertTemperature(int i, bool toFahrenheit) {
  for (int e = 0, n = EntryCount(); e < n; ++e) {
    float& v = store_.Values(store_.Position(e))[i];
    v = Converted(v, toFahrenheit);
  }
  for (float& limit : tracks_[i].Alarms) limit = Converted(limit, toFahrenheit);
}

void TTracks::SetScaleStr(int i, const std::string& scale) {
  if (!Valid(i) || i > 255 || scale == tracks_[i].ScaleStr) return;
  const char from = TemperatureScale(tracks_[i].ScaleStr);
  const char to = TemperatureScale(scale);
  if (from && to && from != to) ConvertTemperature(i, to == 'F');
  tracks_[i].ScaleStr = scale;
  for (int j = 0; j < trackCount_ && chained_; ++j) {
    const std::string s = tracks_[j].ScaleStr;
    ForChained(j, [&](TTracks& t, int k) { t.SetScaleStr(k, s); });
  }
}

float TTracks::DynRangeMax(int i) const { return Valid(i) ? tracks_[i].DynRangeMax : 0.0f; }
float TTracks::DynRangeMin(int i) const { return Valid(i) ? tracks_[i].DynRangeMin : 0.0f; }

void TTracks::SetDynRangeMax(int i, float v) {
  if (!Valid(i)) return;
  tracks_[i].DynRangeMax = v;
  ForChained(i, [v](TTracks& t, int k) { t.SetDynRangeMax(k, v); });
}

void TTracks::SetDynRangeMin(int i, float v) {
  if (!Valid(i)) return;
  tracks_[i].DynRangeMin = v;
  ForChained(i, [v](TTracks& t, int k) { t.SetDynRangeMin(k, v); });
}

TValueToStrFunc TTracks::ValueToStr(int i) const { return Valid(i) ? tracks_[i].ValueToStr : nullptr; }

void TTracks::SetValueToStr(int i, TValueToStrFunc f) {
  if (!Valid(i)) return;
  tracks_[i].ValueToStr = f;
  ForChained(i, [f](TTracks& t, int k) { t.SetValueToStr(k, f); });
}

float TTracks::Tolerance(int i) const { return Valid(i) ? tracks_[i].Tolerance : 0.0f; }

void TTracks::SetTolerance(int i, float v) {
  if (Valid(i)) tracks_[i].Tolerance = v;
}

// ---- TTracks: caption, sources and chains --------------------------------------

void TTracks::SetCaption(const std::string& caption) {
  const std::string s = caption;  // may be another set's caption
  if (s != caption_) {
    caption_ = s;
    if (!Issue(captionList_, TNotifyList::TFailure::Swallow, OnCaptionChanged)) return;
  }
  if (chained_ && chained_->UseSourceCaption) chained_->SetCaption(s);
}

void TTracks::SetDataSource(TNexComponent* source) {
  if (source == dataSource_) return;
  if (auto* tracks = dynamic_cast<TTracks*>(source)) {
    tracks->SetChainedTracks(this);
    return;
  }
  if (sourceTracks_) sourceTracks_->SetChainedTracks(nullptr);
  dataSource_ = source;
  sourceTracks_ = nullptr;
}

TNexComponent* TTracks::RootSource() const {
  const TTracks* t = this;
  while (t->sourceTracks_) t = t->sourceTracks_;
  return t->dataSource_;
}

void TTracks::SetChainDepth(int depth) {
  for (TTracks* t = this; t; t = t->chained_) t->chainDepth_ = depth++;
}

void TTracks::SetChainedTracks(TTracks* target) {
  if (target == chained_) return;
  if (target)
    for (const TTracks* t = this; t; t = t->sourceTracks_)
      if (t == target) throw ETrackError("Tracks " + ComponentName() + " cannot record statistics of itself");
  if (chained_) {
    chained_->dataSource_ = nullptr;
    chained_->sourceTracks_ = nullptr;
  }
  chained_ = target;
  if (!target) return;
  // A set records one source only.
  if (target->sourceTracks_) target->sourceTracks_->chained_ = nullptr;
  target->dataSource_ = this;
  target->sourceTracks_ = this;
  target->SetChainDepth(chainDepth_ + 1);

  TDestroyGuard::TScope alive(guard_);
  target->statistics_.Configure(trackCount_, statistics_.Configured());
  if (!alive.Alive() || chained_ != target) return;
  const bool triple = target->statistics_.TripleInput();
  for (int i = 0; i < trackCount_; ++i) {
    const int first = triple ? i : 3 * i;
    for (int k = first; k < (triple ? i + 1 : 3 * i + 3); ++k) {
      target->SetTrackName(k, tracks_[i].Name);
      target->SetScaleStr(k, tracks_[i].ScaleStr);
      target->SetDynRangeMax(k, tracks_[i].DynRangeMax);
      target->SetDynRangeMin(k, tracks_[i].DynRangeMin);
    }
  }
  target->SetCaption(caption_);
}

void TTracks::SetTrackList(TTrackList* list) {
  if (list == trackList_) return;
  if (trackList_) trackList_->RemoveTracks(this);
  trackList_ = list;
  if (list) {
    listIndex_ = list->ListCount();
    list->sets_.push_back(this);
  }
}

// ---- TTracks: notifications ----------------------------------------------------

TNotifyList* TTracks::NotifyList(int kind) {
  switch (kind) {
    case tnNewData: return &newDataList_;
    case tnClearTracks: return &clearList_;
    case tnDestroyTracks: return &destroyList_;
    case tnAlarmLimits: return &alarmLimitsList_;
    case tnCaption: return &captionList_;
    case tnScaleStr: return &scaleStrList_;
    case tnSourceAddr: return &sourceAddrList_;
    default: return nullptr;
  }
}

void TTracks::Subscribe(int kind, int tag, TTrackNotifyEvent handler) {
  if (TNotifyList* list = NotifyList(kind)) list->Add(tag, handler);
}

void TTracks::Unsubscribe(int kind, TTrackNotifyEvent handler) {
  if (TNotifyList* list = NotifyList(kind)) list->Remove(handler);
}

void TTracks::NotifyScaleStr() { Issue(scaleStrList_, TNotifyList::TFailure::Swallow, OnScaleStrChanged); }
void TTracks::NotifySourceAddr() { Issue(sourceAddrList_, TNotifyList::TFailure::Swallow, OnSourceAddrChanged); }
void TTracks::NotifyAlarmLimits() { Issue(alarmLimitsList_, TNotifyList::TFailure::Propagate, noEvent); }

// ---- TTracks: searches ---------------------------------------------------------

namespace {

// Common start of both searches: a valid hint, or a coarse halving descent
// from the first entry.
template <class TimeOf>
int StartHint(int hint, int last, double t, TimeOf time) {
  if (hint > last || hint < 0) hint = 0;
  if (hint == 0)
    for (int d = last / 2; d > 0; d /= 2)
      if (time(hint + d) <= t) hint += d;
  return hint;
}

}  // namespace

int TTracks::FindEntryBefore(int& hint, double t) const {
  const int count = EntryCount();
  if (count == 0) return hint = -1;
  const int last = count - 1;
  auto time = [this](int i) { return EntryTime(i); };
  int h = StartHint(hint, last, t, time);
  if (t <= time(h)) {
    while (h > 0 && t <= time(h)) --h;
  } else {
    while (h < last && time(h) < t) ++h;
    if (h > 0) --h;
  }
  return hint = h;
}

int TTracks::FindEntryAfter(int& hint, double t) const {
  const int count = EntryCount();
  if (count == 0) return hint = -1;
  const int last = count - 1;
  auto time = [this](int i) { return EntryTime(i); };
  int h = StartHint(hint, last, t, time);
  if (t < time(h)) {
    while (h > 0 && t < time(h)) --h;
    if (h < last) ++h;
  } else {
    while (h < last && time(h) <= t) ++h;
  }
  return hint = h;
}

// ---- TTracks: configuration ----------------------------------------------------

void TTracks::ReadFromIni(const TIniFile& ini, const std::string& section) {
  const std::string& name = ComponentName();
  auto key = [&](const char* word, int i = -1) { return name + word + (i >= 0 ? std::to_string(i) : ""); };

  SetCaption(ini.ReadString(section, key("Caption")));
  SetMaxEntryCount(ini.ReadInteger(section, key("MaxEntryCount"), DefaultMaxEntryCount));
  AlarmCheck = ini.ReadBool(section, key("AlarmCheck"), false);
  UseSourceCaption = ini.ReadBool(section, key("UseSourceCaption"), true);
  AppendChainInfo = ini.ReadBool(section, key("AppChainInfo"), true);
  SetIndexMask(ParseIndexMask(ini.ReadString(section, key("IndexMask")), key("IndexMask")));
  SetTrackCount(ini.ReadCount(section, key("TrackCount")));

  for (int i = 0; i < trackCount_; ++i) {
    SetTrackName(i, ini.ReadString(section, key("TrackName", i)));
    // The unit first: a change between °C and °F converts the present
    // limits, and the stored limits are already in the stored unit.
    SetScaleStr(i, ini.ReadString(section, key("ScaleStr", i)));
    const std::string alarms = ini.ReadString(section, key("TrackAlarms", i));
    if (!Words(alarms).empty()) SetTrackAlarms(i, ParseAlarms(alarms, key("TrackAlarms", i)));
    SetDynRangeMax(i, static_cast<float>(ini.ReadFloat(section, key("DynRangeMax", i), DynRangeMax(i))));
    SetDynRangeMin(i, static_cast<float>(ini.ReadFloat(section, key("DynRangeMin", i), DynRangeMin(i))));
    // Without the set's prefix: stored files have it so.
    SetValueToStr(i, ValueToStrOf(ini.ReadInteger(section, "ValueToStrType" + std::to_string(i), ValueToStrDefault)));
    statistics_.SetInterval(ini.ReadFloat(section, key("Interval", i), 0.0));
    SetTolerance(i, static_cast<float>(ini.ReadFloat(section, key("Tolerance", i), DefaultTolerance)));
  }

  if (TTracks* source = FindTracks(*this, ini.ReadString(section, key("DataSourceOwner")),
                                   ini.ReadString(section, key("DataSource"))))
    source->SetChainedTracks(this);
  if (TTracks* target = FindTracks(*this, ini.ReadString(section, key("ChainedTracksOwner")),
                                   ini.ReadString(section, key("ChainedTracks"))))
    SetChainedTracks(target);
}

void TTracks::WriteToIni(TIniFile& ini, const std::string& section) const {
  const std::string& name = ComponentName();
  auto key = [&](const char* word, int i = -1) { return name + word + (i >= 0 ? std::to_string(i) : ""); };

  WithIniUpdate(ini, [&] {
    ini.WriteString(section, key("Caption"), caption_);
    ini.WriteInteger(section, key("MaxEntryCount"), maxEntryCount_);
    ini.WriteBool(section, key("AlarmCheck"), AlarmCheck);
    ini.WriteBool(section, key("UseSourceCaption"), UseSourceCaption);
    ini.WriteBool(section, key("AppChainInfo"), AppendChainInfo);
    std::string mask;
    for (int m : indexMask_) {
      if (!mask.empty()) mask += ' ';
      mask += std::to_string(m);
    }
    ini.WriteString(section, key("IndexMask"), mask);
    ini.WriteInteger(section, key("TrackCount"), trackCount_);
    std::string owner, source;
    NamesOf(dataSource_, owner, source);
    ini.WriteString(section, key("DataSourceOwner"), owner);
    ini.WriteString(section, key("DataSource"), source);
    NamesOf(chained_, owner, source);
    ini.WriteString(section, key("ChainedTracksOwner"), owner);
    ini.WriteString(section, key("ChainedTracks"), source);
    for (int i = 0; i < trackCount_; ++i) {
      const TTrackInfo& t = tracks_[i];
      ini.WriteString(section, key("TrackName", i), TrackName(i));
      ini.WriteString(section, key("TrackAlarms", i), TrackAlarmsToText(t.Alarms));
      ini.WriteString(section, key("ScaleStr", i), t.ScaleStr);
      ini.WriteFloat(section, key("DynRangeMax", i), t.DynRangeMax);
      ini.WriteFloat(section, key("DynRangeMin", i), t.DynRangeMin);
      ini.WriteInteger(section, "ValueToStrType" + std::to_string(i), ValueToStrCode(t.ValueToStr));
      ini.WriteFloat(section, key("Interval", i), statistics_.Interval());
      ini.WriteFloat(section, key("Tolerance", i), t.Tolerance);
    }
  });
}
