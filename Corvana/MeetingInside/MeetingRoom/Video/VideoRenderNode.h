#pragma once
// Scene-graph side of a video tile: a textured rectangle whose material
// holds the frame being shown and its three single-channel plane textures.
// Everything here lives on the scene-graph render thread.
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <atomic>

class QOpenGLTexture;

// The frame a node shows. Owns the copy (m_pStateBuffer) and the textures;
// y, u and v point into the copy.
struct State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Takes ownership of frame (I420, width x height).
    void setFrame(unsigned char* frame, int width, int height, int pitch, quint64 serial);

    unsigned char* y = nullptr;
    unsigned char* u = nullptr;
    unsigned char* v = nullptr;
    int m_resWidth = 0;
    int m_resHeight = 0;
    int pitch = 0;
    unsigned char* m_pStateBuffer = nullptr;
    quint64 serial = 0;          // frame number of m_pStateBuffer
    quint64 uploadedSerial = 0;  // frame number in the textures
    QOpenGLTexture* m_pTextureY = nullptr;
    QOpenGLTexture* m_pTextureU = nullptr;
    QOpenGLTexture* m_pTextureV = nullptr;
};

class VideoMaterial : public QSGMaterial {
public:
    VideoMaterial();
    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader() const override;
    State* state() { return &m_state; }

private:
    State m_state;
};

class Shader : public QSGMaterialShader {
public:
    Shader();
    ~Shader() override;
    static QSGMaterialShader* createShader() { return new Shader(); }
    static VideoMaterial* createMaterial() { return new VideoMaterial(); }

    char const* const* attributeNames() const override;
    void updateState(const RenderState& renderState, QSGMaterial* newMaterial, QSGMaterial* oldMaterial) override;

    // Plane sets uploaded since start (each new frame of each node counts once).
    static quint64 uploadCount() { return s_uploads.load(); }

protected:
    const char* vertexShader() const override;
    const char* fragmentShader() const override;
    void initialize() override;

private:
    void resolveUniforms();
    void upload(State* state);

    int m_idMatrix = -1;
    int m_idOpacity = -1;
    static std::atomic<quint64> s_uploads;
};

class VideoRenderNode : public QSGGeometryNode {
public:
    VideoRenderNode();
    ~VideoRenderNode() override;
    State* state() { return m_material->state(); }

private:
    QSGGeometry m_geometry;
    VideoMaterial* m_material;  // owned through OwnsMaterial
};
