// The camera's points are mirrored in x and y into the scene's axes.
#include "draw_scene.h"

#include <GL/gl.h>

void DrawScene(const std::vector<PCL>& points)
{
    glBegin(GL_POINTS);
    for (const PCL& p : points) {
        glColor3ub(p.color[2], p.color[1], p.color[0]);
        glVertex3f(-p.point[0], -p.point[1], p.point[2]);
    }
    glEnd();
}

void DrawScene(const std::vector<cv::Vec<float, 3>>& points)
{
    glBegin(GL_POINTS);
    for (const cv::Vec<float, 3>& p : points) {
        glColor3ub(255, 255, 0);
        glVertex3f(-p[0], -p[1], p[2]);
    }
    glEnd();
}
