/*
 * Shows I420 frames with OpenGL by uploading the three planes as separate textures and converting
 * them to RGB in the fragment shader. State::setFrame only swaps the CPU copy and its serial; when
 * the renderer next calls Shader::updateState, a serial that differs from uploadedSerial triggers
 * the upload, and the textures are then bound for drawing. Frames replaced before a draw therefore
 * never reach the GPU. Creating, uploading and deleting textures all need the render thread's
 * current OpenGL context.
 */
#include "MeetingInside/MeetingRoom/Video/VideoRenderNode.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include "MeetingInside/MeetingRoom/Video/I420Layout.h"

std::atomic<quint64> Shader::s_uploads{0};

State::State() { qDebug() << "-----------------------------State()"; }

State::~State() {
    qDebug() << "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~State()";
    delete[] m_pStateBuffer;
    for (QOpenGLTexture* t : {m_pTextureY, m_pTextureU, m_pTextureV}) {
        if (!t) continue;
        t->destroy();
        delete t;
    }
}

// Frees the previous copy and points the planes into the new one; the textures keep the old
// picture until upload() runs. The buffer must hold the full layout for width x height, which
// isn't checked here. A 4 x 2 frame has Y at 0, U at 8 and V at 10.
void State::setFrame(unsigned char* frame, int width, int height, int framePitch, quint64 frameSerial) {
    const I420Layout layout = I420Layout::of(width, height);
    delete[] m_pStateBuffer;
    m_pStateBuffer = frame;
    y = frame;
    u = frame + layout.uOffset();
    v = frame + layout.vOffset();
    m_resWidth = width;
    m_resHeight = height;
    pitch = framePitch;
    serial = frameSerial;
}

// Blending lets a fragment scaled by qt_Opacity mix with what lies beneath the item.
VideoMaterial::VideoMaterial() { setFlag(QSGMaterial::Blending); }

QSGMaterialType* VideoMaterial::type() const {
    // The address of this static identifies the material type, so all video nodes can share one
    // shader program. Per-frame data must therefore live in State, not in Shader.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader* VideoMaterial::createShader() const { return Shader::createShader(); }

Shader::Shader() { qDebug() << "--------Shader()"; }

Shader::~Shader() { qDebug() << "~~~~~~~Shader()"; }

char const* const* Shader::attributeNames() const {
    // The order must match the vertex attributes of the node's geometry, position before texture
    // coordinate; the null entry ends the list.
    static char const* const names[] = {"aVertex", "aTexCoord", nullptr};
    return names;
}

const char* Shader::vertexShader() const {
    return "attribute highp vec4 aVertex;\n"
           "attribute highp vec2 aTexCoord;\n"
           "uniform highp mat4 qt_Matrix;\n"
           "varying highp vec2 texCoord;\n"
           "void main() {\n"
           "    gl_Position = qt_Matrix * aVertex;\n"
           "    texCoord = aTexCoord;\n"
           "}\n";
}

const char* Shader::fragmentShader() const {
    // GLSL matrices are given by column, so the rows of numbers are the weights of Y, U and V: r =
    // y + 1.4075v, g = y - 0.3455u - 0.7169v, b = y + 1.779u. Samples Y 0.5, U 0.5, V 0.7 give v =
    // 0.2 and about (0.78, 0.36, 0.5). Alpha is multiplied along with the colour, as the scene
    // graph expects premultiplied output.
    return "uniform lowp float qt_Opacity;\n"
           "uniform lowp sampler2D tex_y;\n"
           "uniform lowp sampler2D tex_u;\n"
           "uniform lowp sampler2D tex_v;\n"
           "varying highp vec2 texCoord;\n"
           "void main() {\n"
           "    lowp vec3 yuv;\n"
           "    yuv.x = texture2D(tex_y, texCoord).r;\n"
           "    yuv.y = texture2D(tex_u, texCoord).r - 0.5;\n"
           "    yuv.z = texture2D(tex_v, texCoord).r - 0.5;\n"
           "    lowp vec3 rgb = mat3(1.0, 1.0, 1.0,\n"
           "                         0.0, -0.3455, 1.779,\n"
           "                         1.4075, -0.7169, 0.0) * yuv;\n"
           "    gl_FragColor = vec4(rgb, 1.0) * qt_Opacity;\n"
           "}\n";
}

void Shader::initialize() {
    QSGMaterialShader::initialize();
    m_idMatrix = program()->uniformLocation("qt_Matrix");
    m_idOpacity = program()->uniformLocation("qt_Opacity");
}

void Shader::resolveUniforms() {
    // These unit numbers must agree with the texture units used in updateState and upload.
    program()->setUniformValue("tex_y", 0);
    program()->setUniformValue("tex_u", 1);
    program()->setUniformValue("tex_v", 2);
}

void Shader::updateState(const RenderState& renderState, QSGMaterial* newMaterial, QSGMaterial*) {
    if (renderState.isMatrixDirty()) program()->setUniformValue(m_idMatrix, renderState.combinedMatrix());
    if (renderState.isOpacityDirty()) program()->setUniformValue(m_idOpacity, renderState.opacity());
    resolveUniforms();
    State* state = static_cast<VideoMaterial*>(newMaterial)->state();
    if (!state->m_pStateBuffer) return;
    // Repaints of the same frame, such as after a resize, skip the upload.
    if (state->uploadedSerial != state->serial || !state->m_pTextureY) upload(state);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Bound at every call, because other nodes drawn with this shader leave their own textures on
    // the units.
    gl->glActiveTexture(GL_TEXTURE2);
    state->m_pTextureV->bind();
    gl->glActiveTexture(GL_TEXTURE1);
    state->m_pTextureU->bind();
    gl->glActiveTexture(GL_TEXTURE0);
    state->m_pTextureY->bind();
}

// V, U, then Y; ends with unit 0 active. Rows are tightly packed, so the
// unpack alignment is 1 while uploading (rows of odd widths are not padded
// to 4 bytes), and the chroma planes take the rounded-up sizes.
void Shader::upload(State* state) {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    const I420Layout layout = I420Layout::of(state->m_resWidth, state->m_resHeight);
    if (!layout.valid()) return;
    struct Plane {
        GLenum unit;
        // A pointer to the State member, so that a texture created in the loop is stored there.
        QOpenGLTexture** texture;
        int width, height;
        const unsigned char* source;
    };
    const Plane planes[] = {
        {GL_TEXTURE2, &state->m_pTextureV, layout.chromaWidth, layout.chromaHeight, state->v},
        {GL_TEXTURE1, &state->m_pTextureU, layout.chromaWidth, layout.chromaHeight, state->u},
        {GL_TEXTURE0, &state->m_pTextureY, layout.width, layout.height, state->m_pStateBuffer},
    };
    // The alignment is context-wide state shared with the scene graph's own uploads, so it is
    // saved and put back. With 4, a 5-byte row would be read as 8 bytes and the picture would
    // shear.
    GLint oldAlignment = 4;
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Plane& p : planes) {
        if (!*p.texture) {
            *p.texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
            (*p.texture)->create();
        }
        gl->glActiveTexture(p.unit);
        (*p.texture)->bind();
        // The default minifying filter expects mipmaps, which are never made here; without this
        // the texture would be incomplete.
        gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Storage is specified anew each time, so a change of resolution needs no extra step.
        // GL_LUMINANCE puts the byte in r, which the shader reads.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, p.width, p.height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         p.source);
    }
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    state->uploadedSerial = state->serial;
    ++s_uploads;
}

VideoRenderNode::VideoRenderNode()
    : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4, 0, GL_UNSIGNED_SHORT),
      m_material(Shader::createMaterial()) {
    qDebug() << " --------VideoRenderNode()";
    setGeometry(&m_geometry);
    setMaterial(m_material);
    setFlag(QSGNode::OwnsMaterial);
}

VideoRenderNode::~VideoRenderNode() { qDebug() << " ~~~~VideoRenderNode()"; }
