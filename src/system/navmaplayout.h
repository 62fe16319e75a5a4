#pragma once
// Geometry of the business navigation map, shared by the window and the tool that draws its
// pictures, so that captions and click areas sit on the drawn symbols.

#include <QRect>

namespace NavMapLayout {

// Client area of the map window; the banner across the top, the flow picture below it.
inline constexpr int Width = 710;
inline constexpr int Height = 468;
inline constexpr int BannerHeight = 90;
inline constexpr int FlowHeight = Height - BannerHeight;

// The five steps of the flow, left to right: purchasing, stock, sales, members, redemption.
inline constexpr int Steps = 5;
inline constexpr int TileSize = 100;
inline constexpr int TileTop = 40; // in the flow picture
inline constexpr int StepPitch = 142;

// A step's symbol tile in flow-picture coordinates.
constexpr QRect tile(int step)
{
    return QRect(StepPitch / 2 + step * StepPitch - TileSize / 2, TileTop, TileSize, TileSize);
}
// The step's caption band just under its tile.
constexpr QRect captionBand(int step)
{
    return QRect(step * StepPitch, TileTop + TileSize + 8, StepPitch, 24);
}

// The row of master-data captions (厂商, 商品, 赠品) and the help corner.
inline constexpr int MasterTop = 250;
inline constexpr int HelpTop = 330;
constexpr QRect masterCaption(int step)
{
    return QRect(StepPitch / 2 + step * StepPitch - 45, MasterTop, 90, 26);
}
constexpr QRect helpCaption(int i)
{
    return QRect(470 + i * 110, HelpTop, 90, 26);
}

} // namespace NavMapLayout
