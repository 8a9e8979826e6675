#include "platform/desktop/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>

#include "platform/Game.h"

Renderer::~Renderer() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (overFbo) glDeleteFramebuffers(1, &overFbo);
    if (colorTexture) glDeleteTextures(1, &colorTexture);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
}

bool Renderer::Init(Log* log, std::string& error) {
    if (!scene.Init(error)) return false;
    if (!ui.Init(log, error)) return false;
    ui.MarkInto(&drawn);
    return true;
}

void Renderer::Resize(int w, int h) {
    if (w == width && h == height && fbo) return;
    width = w;
    height = h;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenFramebuffers(1, &overFbo);
        glGenTextures(1, &colorTexture);
        glGenRenderbuffers(1, &depthBuffer);
    }
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    // blue first (the unsized format takes the order of the pixels given), as llvmpipe's fast
    // path for laying a texture over a framebuffer wants it
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, overFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
}

void Renderer::Draw(Game& game) {
    int w = std::clamp(game.display.renderWidth, 16, 8192);
    int h = std::clamp(game.display.renderHeight, 16, 8192);
    Resize(w, h);
    // The UI's quads first: where they are those of the last frame over scenery the frame leaves
    // as it was, the tile already shows them, and neither the layer's copy nor the UI draws there.
    // A frame that laid the UI over from its layer holds the UI's pixels as that rounds them: the
    // next frame leaves none of them.
    bool composited = ui.Composited();
    ui.Build(game, w, h);
    scene.Prepare(game, w, h, fbo, drawn);
    const TileMask& untouched = scene.Untouched();
    left.Reset(w, h);
    for (int r = 0; r < left.Rows() && !composited; r++) {
        for (int c = 0; c < left.Columns(); c++) {
            if (untouched.At(c, r) != 0 && ui.Unchanged(c, r)) left.Set(c, r, TileMask::kColour);
        }
    }
    ui.Plan(left);
    bool over = scene.Whole() && scene.KeepsLayer();
    if (over) ui.PrepareLayer(fbo);
    scene.Draw(game, &left);
    if (over) ui.DrawOver(overFbo);
    else ui.Draw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::ReadPixels(std::vector<uint8_t>& rgba) const {
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (!fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's first row is the bottom one
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; y++) {
        std::swap_ranges(rgba.begin() + static_cast<long>(y * row), rgba.begin() + static_cast<long>((y + 1) * row),
                         rgba.begin() + static_cast<long>((height - 1 - y) * row));
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool Renderer::SavePng(const std::string& path, std::string& error) const {
    if (!fbo) {
        error = "nothing has been drawn yet";
        return false;
    }
    std::vector<uint8_t> rgba;
    ReadPixels(rgba);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
