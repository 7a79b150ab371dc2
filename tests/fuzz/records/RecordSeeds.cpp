// Seeds of the binary records: objects of every value type and every kind of child,
// written by the record writer.
#include "base/xBinaryRecord.h"
#include "base/xMemoryStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/objects/FuzzObjects.h"
#include "tests/fuzz/seeds/Seeds.h"

namespace fuzz {

namespace {

void SaveRecordSeed(x::ManipulatedObject& object, const std::string& folder, const std::string& name)
{
    x::mStream stream;
    x::WriteBinaryRecord(object, stream);
    WriteSeed(folder, name, std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size));
}

} // namespace

void WriteRecordSeeds(const std::string& folder)
{
    x::H<test::AllValues> values(new test::AllValues);
    values->f = -1.25f;
    values->i = -7;
    values->u = 4000000000u;
    values->b = true;
    values->s = u"short";
    values->v = {1, 2, 3};
    values->quat = {0, 0.707107f, 0, 0.707107f};
    values->m4.m[3][0] = 10;
    values->strings = {u"a", u"b c"};
    SaveRecordSeed(*values, folder, "values.bin");
    values->s = std::u16string(300, u'\u044F');   // the long, wide form of a text
    SaveRecordSeed(*values, folder, "values-long.bin");

    x::H<Kinds> kinds(new Kinds);
    kinds->embedded.i = 5;
    kinds->one = new Item;
    kinds->one->id = 1;
    kinds->SetGuarded(new SpecialItem);
    kinds->listed.push_back(new Item);
    kinds->listed.back()->items = {kinds->one, kinds->one};
    kinds->marks.resize(2);
    kinds->marks[1].value = 2.5f;
    kinds->values.push_back(values);
    SaveRecordSeed(*kinds, folder, "kinds.bin");

    x::H<Item> root(new Item);
    root->id = 4;
    root->items = {new Item, new SpecialItem};
    root->link = root;   // a cycle writes no record
    SaveRecordSeed(*root, folder, "item.bin");
    root->link = nullptr;
    x::H<Mark> mark(new Mark);
    mark->value = 0.5f;
    SaveRecordSeed(*mark, folder, "mark.bin");
}

} // namespace fuzz
