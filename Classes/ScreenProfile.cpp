#include "ScreenProfile.h"

#include <span>

#include "GameGlobals.h"

namespace {

enum class Match {
    Exact,        // the surface is exactly w x h
    EitherEquals, // width equals w, or height equals h
    EitherAbove,  // width above w, or height above h
    Any,
};

enum Flags : unsigned { kNone = 0, kPhone = 1, kWide = 2, kWideHd = 4 };

struct ScreenRow {
    Match match;
    float w, h;
    unsigned flags;
    bool decides;        // false: set the flags and keep searching
    bool surfaceLayout;  // the layout is the surface size itself
    eng::Size layout;
};

// Landscape, first match decides.
constexpr ScreenRow kLandscape[] = {
    {Match::Exact, 480, 320, kPhone, false, false, {}},                    // small phone, then on
    {Match::Exact, 568, 320, kWide, true, false, {480, 320}},              // wide phone
    {Match::Exact, 2208, 1242, kWide | kWideHd, true, false, {480, 320}},  // big wide phone
    {Match::Exact, 1334, 750, kWide | kWideHd, true, false, {480, 320}},   // big wide phone
    {Match::Exact, 1136, 640, kWide, true, false, {480, 320}},             // wide phone, retina
    {Match::EitherEquals, 2048, 1536, kNone, true, false, {1024, 768}},    // retina tablet
    {Match::EitherAbove, 1000, 1000, kNone, true, true, {}},               // large: one point a pixel
    {Match::Any, 0, 0, kNone, true, false, {480, 320}},                    // anything else
};

// Portrait, first match decides.
constexpr ScreenRow kPortrait[] = {
    {Match::Exact, 320, 480, kPhone, false, false, {}},
    {Match::Exact, 320, 568, kWide, true, false, {320, 480}},
    {Match::Exact, 1242, 2208, kWide | kWideHd, true, false, {320, 568}},
    {Match::Exact, 750, 1334, kWide | kWideHd, true, false, {320, 568}},
    {Match::Exact, 640, 1136, kWide, true, false, {320, 480}},
    {Match::EitherAbove, 1000, 1000, kNone, true, true, {}},
    {Match::Any, 0, 0, kNone, true, false, {320, 480}},
};

bool matches(const ScreenRow& row, float w, float h) {
    switch (row.match) {
        case Match::Exact: return w == row.w && h == row.h;
        case Match::EitherEquals: return w == row.w || h == row.h;
        case Match::EitherAbove: return w > row.w || h > row.h;
        case Match::Any: return true;
    }
    return false;
}

}  // namespace

ScreenProfile classifyScreen(float width, float height) {
    const std::span<const ScreenRow> rows =
        width > height ? std::span<const ScreenRow>(kLandscape) : std::span<const ScreenRow>(kPortrait);
    ScreenProfile p;
    for (const ScreenRow& row : rows) {
        if (!matches(row, width, height)) continue;
        p.isIphone |= (row.flags & kPhone) != 0;
        p.isIphone5 |= (row.flags & kWide) != 0;
        p.isIphone6 |= (row.flags & kWideHd) != 0;
        if (!row.decides) continue;
        p.layout = row.surfaceLayout ? eng::Size{width, height} : row.layout;
        break;
    }
    if (p.isIphone5) p.i5Height = kWidePhoneShift;
    return p;
}

std::optional<eng::Size> secondDesignResolution(eng::Size layout, bool widePhone) {
    const bool portrait = layout.width <= layout.height;
    std::optional<eng::Size> design;
    if (portrait && layout == eng::Size{1536, 2048}) design = eng::Size{768, 1024};
    if (widePhone) design = portrait ? eng::Size{320, 568} : eng::Size{568, 320};
    return design;
}

void recordScreenProfile(const ScreenProfile& profile) {
    My_ScreenSize = profile.layout;
    if (profile.isIphone) isIphone = 1;
    if (profile.isIphone5) isIphone5 = 1;
    if (profile.isIphone6) isIphone6 = 1;
    if (profile.isIphone5) I5_Height = profile.i5Height;
}
