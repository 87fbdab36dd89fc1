// Drawing of point clouds as GL points, for the point-cloud demo. Call between the scene
// window's start_draw and finish_draw; point size and other state stay as start_draw left them.
#ifndef DRAW_SCENE_H
#define DRAW_SCENE_H

#include "stereo_camera.h"

#include <vector>

// Each point in its own colour (the record's blue, green, red bytes).
void DrawScene(const std::vector<PCL>& points);
// Every point in yellow.
void DrawScene(const std::vector<cv::Vec<float, 3>>& points);

#endif
