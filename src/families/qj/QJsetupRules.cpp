#include "families/qj/QJsetupRules.h"

#include "families/qj/QJdevice.h"

TQJSetupView QJSetupViewOf(const TQJSetupChoices& c) {
  using Q = TQJdevice;
  TQJSetupView v;
  const bool digital = c.EmissMode == Q::em_Dig;
  v.LeftOutEmissMode = c.AmbControl == Q::ac_AnalogInp ? Q::em_Dig : -1;
  v.LeftOutAmbControl = digital ? Q::ac_AnalogInp : -1;
  v.Emissivity = c.EmissMode == Q::em_Int;
  v.ExternalInput = c.EmissMode == Q::em_Ext;
  v.Table = digital;
  v.TriggerMode = !digital;
  v.AmbientValue = c.AmbControl == Q::ac_ext;
  v.AnalogRange = c.AmbControl == Q::ac_AnalogInp;
  v.Hold = PostProcessingFields(c.PostProcessing);
  v.AverageTimeLabel = c.PostProcessing == ppAverage;

  const int out = c.OutputMode;
  v.Ranges = out == Q::om_0to20 || out == Q::om_4to20 || out == Q::om_mV;
  v.LowerRangeUnit = out == Q::om_mV ? "(0 V)" : out == Q::om_4to20 ? "(4 mA)" : "(0 mA)";
  v.UpperRangeUnit = out == Q::om_mV ? "(5 V)" : "(20 mA)";
  v.Jumper = out == Q::om_TCJ || out == Q::om_TCK ? 1 : out == Q::om_mV ? 2 : 3;

  const int relay = c.RelayMode;
  const bool limitRelay = relay == Q::rm_Tno || relay == Q::rm_Tnc || relay == Q::rm_Hno || relay == Q::rm_Hnc;
  v.AlarmLimit = limitRelay && !digital;
  v.SecondTempOutputLabel = relay == Q::rm_HdAmb;
  v.Setpoints = relay != Q::rm_off && relay != Q::rm_HdAmb;
  v.HeadWords34 = (c.HeadWord1 & 0x8000) != 0;
  return v;
}
