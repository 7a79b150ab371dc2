/*
 * Keeps the records of a load and serves them back by name. After OnLoaded the old fractions are
 * in the queues, which PopRecorded uses up, while AddValue and DivideAll work on the new records
 * in Values.
 */
#include "ui/uiProgressData.h"

namespace ui {

namespace {

constexpr float kShortestTimedLoad = 0.001f;   // seconds

} // namespace

void ProgressValue::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ProgressValue", &x::NewObject<ProgressValue>);
    cls.AddPublicProperty(u"Name", &ProgressValue::Name, u"");
    cls.AddPublicProperty(u"Value", &ProgressValue::Value, u"");
}

void ProgressData::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ProgressData", &x::NewObject<ProgressData>);
    cls.AddChildRecordList(u"Values", &ProgressData::Values, u"");
}

void ProgressData::OnLoaded()
{
    // A name may occur more than once; its values queue up in the order of the records.
    for (const ProgressValue& v : Values)
        recorded[v.Name].push_back(v.Value);
    Values.clear();
}

float ProgressData::PopRecorded(const std::u16string& name)
{
    // A lookup with find adds no empty queue for an unknown name.
    auto found = recorded.find(name);
    if (found == recorded.end() || found->second.empty())
        return 0;
    const float value = found->second.front();
    found->second.pop_front();
    return value;
}

void ProgressData::AddValue(const std::u16string& name, float value)
{
    ProgressValue& v = Values.emplace_back();
    v.Name = name;
    v.Value = value;
}

void ProgressData::DivideAll(float total)
{
    // A time of 0.5 in a total of 2 becomes 0.25. The results overwrite the times, so a second
    // call would divide again.
    for (ProgressValue& v : Values)
        v.Value = total >= kShortestTimedLoad ? v.Value / total : 0.0f;
}

} // namespace ui
