#pragma once
// One frame of the game: the 3D world and then the UI, drawn into an offscreen framebuffer at
// the rendering resolution (Display::renderWidth x renderHeight). The window scales it into
// its game area; screenshots read it back. The framebuffer keeps the last frame: a tile where the
// scenery is the kept layer's as it was and the UI's quads are the last frame's is left as it is.

#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/UiRenderer.h"

class Game;
class Log;

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current OpenGL 3.3 core context.
    bool Init(Log* log, std::string& error);
    void Draw(Game& game);
    int Width() const { return width; }
    int Height() const { return height; }
    GLuint Framebuffer() const { return fbo; }
    // The last frame, RGBA, the top row first.
    void ReadPixels(std::vector<uint8_t>& rgba) const;
    bool SavePng(const std::string& path, std::string& error) const;

    // Of the last frame's tiles, the share left as the frame before drew them (neither copied
    // nor drawn into).
    float LeftShare() const { return left.MarkedShare(); }

    SceneRenderer& Scene() { return scene; }
    UiRenderer& Ui() { return ui; }

private:
    void Resize(int w, int h);

    SceneRenderer scene;
    UiRenderer ui;
    TileMask drawn;  // of the framebuffer, drawn into over the scene's kept layer
    TileMask left;   // of the framebuffer, left as the last frame drew it
    GLuint fbo = 0, colorTexture = 0, depthBuffer = 0;
    GLuint overFbo = 0;  // the colour alone, for the UI laid over the frame
    int width = 0, height = 0;
};
