/*
 * Three picture choosers on one base, which turns arrow keys and presses into steps, plays a sound
 * and reports a click. The base leaves StepNext and StepPrev empty for the other two to fill. The
 * carousel keeps a shown and a target index: a step moves the target, UpdateSelf slides towards it
 * over time and DrawRow paints the state it left. The custom selector holds no index of its own;
 * Move writes the script variable and RenderSelf reads it back.
 */
#include "ui/uiGfxImageSelector.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoStringEnumVar.h"
#include "script/console/zoVar.h"
#include "ui/uiControlSound.h"

#include <cmath>
#include <numbers>

namespace ui {

// --- the base ---------------------------------------------------------------------------------

void GfxImageSelector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxImageSelector", &x::NewObject<GfxImageSelector>);
    cls.AddChildObject(u"imageColor", &GfxImageSelector::imageColor, u"цвет фона");
    cls.AddProtectedProperty(u"soundName", &GfxImageSelector::GetSoundName, &GfxImageSelector::SetSoundName,
                             u"имя звукового файла, проигрываемого при клике");
}

GfxImageSelector::GfxImageSelector() { imageColor.SetOffset({1, 1, 1, 1}); }

GfxImageSelector::GfxImageSelector(const GfxImageSelector& other)
    : x::ImplementType<GfxImageSelector, GfxImage>(other), sound(other.sound), imageColor(other.imageColor),
      soundName(other.soundName)
{
}

void GfxImageSelector::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

// The direction travels in the event's id, 1 or -1, with the selector as sender, so an owner need
// not compare pictures to learn which way the step went.
void GfxImageSelector::Report(EventList& list, bool forward) { Append(list, {forward ? 1 : -1, 0, kEventClick, this}); }

void GfxImageSelector::Step(bool forward)
{
    if (forward)
        StepNext();
    else
        StepPrev();
}

void GfxImageSelector::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        // Both arrows can be down in one frame. Each then makes its own step and report, but the
        // flag keeps the sound to a single play.
        bool stepped = false;
        if (keyboard->GetKey(pf::kKeyRight).WasPressed(true)) {
            StepNext();
            Report(list, true);
            stepped = true;
        }
        if (keyboard->GetKey(pf::kKeyLeft).WasPressed(true)) {
            StepPrev();
            Report(list, false);
            stepped = true;
        }
        if (stepped)
            PlayControlSound(sound.GetPtr());
    }
    GfxImage::HandleKeys(list);
}

bool GfxImageSelector::OnPress(EventList& list, bool)
{
    SetFocus();
    Step(true);
    PlayControlSound(sound.GetPtr());
    Report(list, true);
    return true;
}

bool GfxImageSelector::OnContextPress(EventList& list, bool)
{
    SetFocus();
    Step(false);
    PlayControlSound(sound.GetPtr());
    Report(list, false);
    return true;
}

bool GfxImageSelector::HandleEvent(const Event& event)
{
    // Goes straight to Window, past GfxImage, so the play event starts imageColor and leaves the
    // inherited color as it is.
    const bool acted = Window::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    imageColor.Play(event.id);
    return true;
}

// --- the carousel -----------------------------------------------------------------------------

void GfxScrollImageSelector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxScrollImageSelector", &x::NewObject<GfxScrollImageSelector>);
    cls.AddProtectedProperty(u"curItem", &GfxScrollImageSelector::GetCurItem, &GfxScrollImageSelector::SetCurItem,
                             u"индекс выбранного изображения");
    cls.AddPublicProperty(u"sizeActive", &GfxScrollImageSelector::sizeActive, u"размер выбранного изображения");
    cls.AddPublicProperty(u"sizeInactive", &GfxScrollImageSelector::sizeInactive, u"размер неактивных изображений");
    cls.AddPublicProperty(u"slideTime", &GfxScrollImageSelector::slideTime, u"время переключения изображений");
    cls.AddPublicProperty(u"interval", &GfxScrollImageSelector::interval, u"дистанция между соседними изображениями");
}

GfxScrollImageSelector::GfxScrollImageSelector() { clipChildren = true; }

float GfxScrollImageSelector::SlideFraction(float elapsed, float total)
{
    // The negated test also catches a NaN, so a slide without a usable length counts as finished
    // and nothing is divided by zero.
    if (!(total > 0))
        return 1;
    // Half a cosine wave, slow at both ends: a quarter of the time gives about 0.15, half gives
    // 0.5 and the full time gives 1.
    return float(std::fabs(std::cos(std::numbers::pi * double(elapsed) / double(total)) - 1.0) * 0.5);
}

void GfxScrollImageSelector::SetCurItem(uint32_t index)
{
    if (index >= items.size())
        return;
    // Setting both indices together makes this a jump without a slide. The script variable is not
    // touched here, and rowStart gets its real value in the next UpdateSelf.
    targetItem = shownItem = index;
    slideFraction = 1;
    slideElapsed = slideOffset = rowStart = 0;
}

void GfxScrollImageSelector::FollowTarget()
{
    if (auto* choice = dynamic_cast<zo::StringEnumVar*>(variable.GetPtr()))
        choice->SetIndex(int32_t(targetItem));
}

void GfxScrollImageSelector::StepNext()
{
    if (targetItem == shownItem && (items.empty() || size_t(shownItem) + 1 < items.size()))
        targetItem = shownItem + 1;
    FollowTarget();
}

void GfxScrollImageSelector::StepPrev()
{
    if (targetItem == shownItem && shownItem > 0)
        targetItem = shownItem - 1;
    FollowTarget();
}

void GfxScrollImageSelector::Step(bool forward)
{
    const zo::Mouse* mouse = zo::GetMouse();
    // A press left of the centre turns the direction round, so the left half steps back and a
    // context press there steps forward. The arrow keys call StepNext and StepPrev directly and do
    // not pass through here.
    if (mouse && mouse->x < centre.x)
        forward = !forward;
    GfxImageSelector::Step(forward);
}

void GfxScrollImageSelector::UpdateSelf(EventList& list)
{
    const V2 extent = size.GetValue();
    // Worked out before the empty check because Step needs the centre even when there is no row to
    // slide.
    centre = {screenPos.x + extent.x * 0.5f, screenPos.y + extent.y * 0.5f};
    GfxImage::UpdateSelf(list);
    if (items.empty())
        return;
    if (shownItem != targetItem) {
        slideElapsed += zo::FrameTime;
        if (slideElapsed >= slideTime) {
            shownItem = targetItem;
            slideFraction = 1;
            slideElapsed = slideOffset = rowStart = 0;
        } else {
            slideFraction = SlideFraction(slideElapsed, slideTime);
            // One place is the gap plus a small picture, 20 + 100 = 120 with the initial sizes, so
            // halfway through the row has moved 60. It moves left when the target has the higher
            // index.
            slideOffset = slideFraction * (interval + sizeInactive.x);
            if (shownItem < targetItem)
                slideOffset = -slideOffset;
        }
    }
    // Puts the shown picture in the middle. With the initial sizes, centre 400 and item 2 shown,
    // the row starts at 400 - 100 - 240 = 60, and item 2 covers 300 to 500.
    rowStart = centre.x - sizeActive.x * 0.5f - (interval + sizeInactive.x) * float(shownItem);
}

void GfxScrollImageSelector::DrawRow()
{
    const bool sliding = shownItem != targetItem;
    float x = rowStart + slideOffset;
    for (size_t i = 0; i < items.size(); ++i) {
        V2 extent = sizeInactive;
        zo::Image* first = items[i].second.GetPtr();
        zo::Image* over = nullptr;
        if (!sliding && i == shownItem) {
            extent = sizeActive;
            first = items[i].first.GetPtr();
        } else if (sliding && i == shownItem) {
            // The shrinking and the growing picture trade the same width: at a fraction of 0.25
            // they are 175 and 125 wide, still 300 together. The pictures beyond them therefore do
            // not jitter during a slide.
            extent = sizeActive + (sizeInactive - sizeActive) * slideFraction;
            first = items[i].second.GetPtr();
            over = items[i].first.GetPtr();
        } else if (sliding && i == targetItem) {
            extent = sizeInactive + (sizeActive - sizeInactive) * slideFraction;
            // The look the picture will have at rest lies opaque underneath, and the old look
            // fades out over it, so nothing jumps when the slide ends.
            first = items[i].first.GetPtr();
            over = items[i].second.GetPtr();
        }
        const V2 at{x, centre.y - extent.y * 0.5f};
        if (first) {
            first->size = {0, 0, extent.x, extent.y};
            // The same picture may have been the fading layer of a slide, so its full alpha has to
            // be restored before it is drawn.
            first->color = {1, 1, 1, 1};
            first->Draw(at);
        }
        if (over) {
            over->size = {0, 0, extent.x, extent.y};
            over->color = {1, 1, 1, 1 - slideFraction};
            over->Draw(at);
        }
        x += extent.x + interval;
    }
}

void GfxScrollImageSelector::RenderChildren(int32_t pass)
{
    if (pass == 0)
        DrawRow();
    GfxImageSelector::RenderChildren(pass);
}

// --- the custom selector ----------------------------------------------------------------------

void GfxCustomImageSelector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomImageSelector", &x::NewObject<GfxCustomImageSelector>);
    cls.AddChildHandleList(u"images", &GfxCustomImageSelector::images, &GfxCustomImageSelector::AddImage, u"");
    cls.AddPublicProperty(u"offset", &GfxCustomImageSelector::offset, u"");
    cls.AddPublicProperty(u"scale", &GfxCustomImageSelector::scale, u"");
}

void GfxCustomImageSelector::Move(int32_t step)
{
    if (!variable || images.empty())
        return;
    const int32_t count = int32_t(images.size());
    auto next = [&](int32_t index) {
        // Stepping back from 0 gives the last index and stepping on from the last gives 0; with 3
        // pictures a variable at 7 moves to 8 % 3 = 2. The sum is 64 bits wide so that a variable
        // near the integer limit cannot overflow.
        const int64_t moved = int64_t(index) + step;
        if (moved < 0)
            return count - 1;
        return int32_t(moved % count);
    };
    if (auto* choice = dynamic_cast<zo::StringEnumVar*>(variable.GetPtr()))
        choice->SetIndex(next(choice->GetIndex()));
    else if (auto* ranged = dynamic_cast<zo::RangedIntVar*>(variable.GetPtr()))
        ranged->Set(next(ranged->Get()));
}

void GfxCustomImageSelector::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    GfxImageSelector::RenderSelf(pass);
    if (!variable || images.empty())
        return;
    int32_t index = 0;
    if (auto* choice = dynamic_cast<zo::StringEnumVar*>(variable.GetPtr()))
        index = choice->GetIndex();
    else if (auto* ranged = dynamic_cast<zo::RangedIntVar*>(variable.GetPtr()))
        index = ranged->Get();
    // The variable may hold an index beyond the list, or one whose handle is empty; then just the
    // background shows.
    if (index < 0 || size_t(index) >= images.size() || !images[size_t(index)])
        return;
    zo::Image* picture = images[size_t(index)].GetPtr();
    picture->color = imageColor.GetValue();
    picture->DrawScaled(screenPos + offset, scale);
}

} // namespace ui
