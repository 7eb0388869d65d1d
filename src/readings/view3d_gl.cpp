#include "view3d_gl.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLFramebufferObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "openglprobe.h"
#include "orientation.h"
#include "scenemesh.h"
#include "scenerasterizer.h"
#include "view3dshaders.h"
#include "../ui/pace.h"

namespace {

// Scene settings of the Test tab's view.
const QColor kSkyColour(229, 229, 229);
constexpr float kAmbientLevel = 0.30f;  // white ambient light
constexpr float kFloodLevel = 0.90f;    // white directional light
// The flood light comes over the viewer's left shoulder.
const QVector3D kFloodDirection = QVector3D(-0.3f, -0.5f, 1.0f).normalized();

// Frames a second at most. A heading arrives up to 200 times a second at the line's
// full rate; frames are drawn only when something changed, and never more often than
// this. Without a GPU each frame is drawn on the processor (1.2 to 1.5 ms), so it gets
// fewer: enough to follow a turning module, about 2 % of a core at the line's rate.
constexpr int kFramesPerSecond = 60;
constexpr int kSoftwareFramesPerSecond = 12;

// Desktop OpenGL's names for reading pixels as 0xAARRGGBB words (not in OpenGL ES).
constexpr GLenum kBgra = 0x80E1;                 // GL_BGRA
constexpr GLenum kPacked8888Reversed = 0x8367;  // GL_UNSIGNED_INT_8_8_8_8_REV

}  // namespace

bool openGLAvailable() { return openGLAnswer().available; }

bool softwareOpenGL() { return openGLAnswer().software; }

namespace {

// What a machine without 3D support gets: an empty area and no object group.
class AbsentView3D final : public View3D {
public:
    explicit AbsentView3D(QWidget* parent) : mWidget(new QWidget(parent)) {}
    QWidget* widget() override { return mWidget; }
    bool hasObjectGroup() const override { return false; }
    Object createObject(const QByteArray&) override { return -1; }
    void setScale(Object, float) override {}
    void setPositionY(Object, float) override {}
    void appendObject(Object) override {}
    void setCameraPositionZ(float) override {}
    void yawCamera(double) override {}
    void yaw(Object, double) override {}
    void pitch(Object, double) override {}
    void roll(Object, double) override {}
    void setOrientation(Object, double, double, double, double) override {}
    void setBackgroundColor(const QColor&) override {}
    void redraw() override {}

private:
    QWidget* mWidget;  // owned by its parent
};

// What the view shows: the camera, the sky and the objects, apart from the drawing.
struct Scene {
    struct Shape {
        scenemesh::Mesh mesh;
        // Made on the first frame.
        QOpenGLBuffer buffer{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer triangles{QOpenGLBuffer::IndexBuffer};
        GLenum indexType = GL_UNSIGNED_SHORT;
    };
    struct Item {
        Shape* shape;
        float scale = 1;
        QVector3D position;
        QQuaternion orientation;
        bool appended = false;
    };
    orientation::Camera camera;
    QColor sky = kSkyColour;
    std::vector<Item> items;
    // One model text is read once; every object made from it shares its vertex buffer.
    std::map<QByteArray, std::unique_ptr<Shape>> shapes;
};

// Draws the scene with OpenGL into a framebuffer of its own and shows the picture as a
// plain widget. A QOpenGLWidget would be simpler, but with one in it the whole window
// is composed through OpenGL on every paint: on a software rasterizer that costs
// several times the 3D frame itself, for every repaint of the heading digits too.
class SceneWidget final : public QWidget, private QOpenGLFunctions {
public:
    SceneWidget(Scene& scene, View3DDrawing drawing, QWidget* parent)
        : QWidget(parent), mScene(scene), mDrawing(drawing)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

    ~SceneWidget() override
    {
        if (!mContext || !mContext->makeCurrent(&mSurface)) return;
        for (auto& [text, shape] : mScene.shapes) {
            shape->buffer.destroy();
            shape->triangles.destroy();
        }
        mProgram.reset();
        mFramebuffer.reset();
        mResolved.reset();
        mContext->doneCurrent();
    }

    // OpenGL is known to work here: asks nobody and never waits.
    static bool drawable() { return openGLKnown() && openGLAvailable(); }
    // Whether frames are drawn on the processor instead of by OpenGL; once drawable().
    bool onProcessor() const
    {
        return mDrawing == View3DDrawing::Processor || (mDrawing == View3DDrawing::Automatic && softwareOpenGL());
    }

    // The scene changed: the next paint draws a new frame.
    void markChanged() { mChanged = true; }
    // A new frame is due. Drawn on the processor, it is drawn now, and only where the
    // models were or are is painted again: the rest of the picture is the same sky.
    void frameDue()
    {
        const QSize pixels = size() * devicePixelRatio();
        if (!mChanged || !onProcessor() || devicePixelRatio() != 1.0 || mFrame.size() != pixels) {
            update();
            return;
        }
        drawFrame(pixels);
        const scenerasterizer::Box& box = mScratch.redrawn;
        if (!box.empty()) update(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Parked out of sight, or not (yet) known to have OpenGL: nothing worth a frame.
        if (width() <= 1 || height() <= 1 || !drawable()) {
            painter.fillRect(rect(), mScene.sky);
            return;
        }
        const QSize pixels = size() * devicePixelRatio();
        if (mChanged || mFrame.size() != pixels) drawFrame(pixels);
        if (mFrame.isNull())
            painter.fillRect(rect(), mScene.sky);
        else if (mFrame.size() == size())
            painter.drawImage(event->rect(), mFrame, event->rect());  // only the part asked for
        else
            painter.drawImage(rect(), mFrame);
    }

private:
    bool makeCurrent()
    {
        if (mContext)
            return QOpenGLContext::currentContext() == mContext.get() || mContext->makeCurrent(&mSurface);
        if (mFailed) return false;
        mFailed = true;  // until every step below worked
        auto context = std::make_unique<QOpenGLContext>();
        if (!context->create()) return false;
        mSurface.setFormat(context->format());
        mSurface.create();
        if (!context->makeCurrent(&mSurface)) return false;
        mContext = std::move(context);
        initializeOpenGLFunctions();
        mProgram = std::make_unique<QOpenGLShaderProgram>();
        if (!view3dshaders::build(*mProgram)) mProgram.reset();
        mFailed = false;
        return true;
    }

    void drawFrame(const QSize& pixels)
    {
        mChanged = false;
        if (onProcessor()) {
            drawOnProcessor(pixels);
            return;
        }
        if (!makeCurrent() || !prepareFramebuffers(pixels) || !mFramebuffer->bind()) {
            mFrame = QImage();
            return;
        }
        glViewport(0, 0, pixels.width(), pixels.height());
        drawScene(float(pixels.width()) / float(pixels.height()));
        if (mResolved) {
            QOpenGLFramebufferObject::blitFramebuffer(mResolved.get(), mFramebuffer.get());
            mResolved->bind();
        }
        readFrame(pixels);
        QOpenGLFramebufferObject::bindDefault();
        // The context stays current: nothing else in the program draws with OpenGL,
        // and making it current again for every frame costs a round trip.
    }

    // The same picture as drawScene's, without OpenGL: no driver is loaded for it.
    void drawOnProcessor(const QSize& pixels)
    {
        if (mFrame.size() != pixels || mFrame.format() != QImage::Format_RGB32) {
            mFrame = QImage(pixels, QImage::Format_RGB32);
            mScratch.forget();  // a new image is not the picture the scratch drew last
        }
        if (mFrame.isNull()) return;
        const QMatrix4x4 worldToClip = this->worldToClip(float(pixels.width()) / float(pixels.height()));
        std::vector<scenerasterizer::Item> items;
        for (const Scene::Item& item : mScene.items) {
            if (!item.appended || item.shape->mesh.triangles.empty()) continue;
            const QMatrix4x4 toWorld = orientation::objectToWorld(item.position, item.scale, item.orientation);
            items.push_back({&item.shape->mesh, worldToClip * toWorld, toWorld.normalMatrix()});
        }
        scenerasterizer::draw(mFrame, mScene.sky, items, {-kFloodDirection, kAmbientLevel, kFloodLevel}, mScratch);
    }

    QMatrix4x4 worldToClip(float aspect) const
    {
        QMatrix4x4 matrix;
        matrix.scale(1, -1, 1);  // upside down, for the image's row order
        matrix *= orientation::viewProjection(mScene.camera, aspect);
        return matrix;
    }

    bool prepareFramebuffers(const QSize& pixels)
    {
        if (mFramebuffer && mFramebuffer->size() == pixels) return true;
        mResolved.reset();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        // Multisampling doubles a software frame's cost; a GPU smooths the edges, and
        // the picture is read from a plain copy.
        if (!softwareOpenGL() && QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
            format.setSamples(4);
            mResolved = std::make_unique<QOpenGLFramebufferObject>(pixels);
        }
        mFramebuffer = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
        return mFramebuffer->isValid() && (!mResolved || mResolved->isValid());
    }

    // The frame is drawn upside down (see drawScene), so OpenGL's bottom-up rows come
    // out top-down as an image's; desktop OpenGL hands them over in the image's own
    // pixel layout, which the window then copies without converting.
    void readFrame(const QSize& pixels)
    {
        const bool gles = mContext->isOpenGLES();
        const QImage::Format format = gles ? QImage::Format_RGBX8888 : QImage::Format_RGB32;
        if (mFrame.size() != pixels || mFrame.format() != format) mFrame = QImage(pixels, format);
        mScratch.forget();  // OpenGL's picture, not the processor's
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (gles)
            glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, mFrame.bits());
        else
            glReadPixels(0, 0, pixels.width(), pixels.height(), kBgra, kPacked8888Reversed, mFrame.bits());
    }

    void drawScene(float aspect)
    {
        const QColor& sky = mScene.sky;
        glClearColor(float(sky.redF()), float(sky.greenF()), float(sky.blueF()), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!mProgram) return;
        glEnable(GL_DEPTH_TEST);

        mProgram->bind();
        const QMatrix4x4 worldToClip = this->worldToClip(aspect);
        mProgram->setUniformValue("towardLight", -kFloodDirection);
        mProgram->setUniformValue("ambient", kAmbientLevel);
        mProgram->setUniformValue("flood", kFloodLevel);
        const int position = mProgram->attributeLocation("position");
        const int normal = mProgram->attributeLocation("normal");
        const int colour = mProgram->attributeLocation("colour");
        for (int location : {position, normal, colour}) mProgram->enableAttributeArray(location);
        constexpr int stride = scenemesh::kFloatsPerVertex * sizeof(float);
        for (Scene::Item& item : mScene.items) {
            Scene::Shape& shape = *item.shape;
            if (!item.appended || shape.mesh.triangles.empty()) continue;
            if (!shape.buffer.isCreated()) upload(shape);
            if (!shape.buffer.bind() || !shape.triangles.bind()) continue;
            mProgram->setAttributeBuffer(position, GL_FLOAT, scenemesh::kPositionOffset * sizeof(float), 3, stride);
            mProgram->setAttributeBuffer(normal, GL_FLOAT, scenemesh::kNormalOffset * sizeof(float), 3, stride);
            mProgram->setAttributeBuffer(colour, GL_FLOAT, scenemesh::kColourOffset * sizeof(float), 3, stride);
            const QMatrix4x4 toWorld = orientation::objectToWorld(item.position, item.scale, item.orientation);
            mProgram->setUniformValue("objectToClip", worldToClip * toWorld);
            mProgram->setUniformValue("normalToWorld", toWorld.normalMatrix());
            glDrawElements(GL_TRIANGLES, GLsizei(shape.mesh.triangles.size()), shape.indexType, nullptr);
            shape.triangles.release();
            shape.buffer.release();
        }
        for (int location : {position, normal, colour}) mProgram->disableAttributeArray(location);
        mProgram->release();
    }

    static void upload(Scene::Shape& shape)
    {
        const scenemesh::Mesh& mesh = shape.mesh;
        shape.buffer.create();
        shape.buffer.bind();
        shape.buffer.allocate(mesh.vertices.data(), int(mesh.vertices.size() * sizeof(float)));
        shape.buffer.release();
        shape.triangles.create();
        shape.triangles.bind();
        // Short indices where they reach, as OpenGL ES 2 has no others without an
        // extension.
        if (mesh.vertexCount() <= 0x10000) {
            const std::vector<quint16> shortIndices(mesh.triangles.begin(), mesh.triangles.end());
            shape.triangles.allocate(shortIndices.data(), int(shortIndices.size() * sizeof(quint16)));
            shape.indexType = GL_UNSIGNED_SHORT;
        } else {
            shape.triangles.allocate(mesh.triangles.data(), int(mesh.triangles.size() * sizeof(quint32)));
            shape.indexType = GL_UNSIGNED_INT;
        }
        shape.triangles.release();
    }

    Scene& mScene;
    View3DDrawing mDrawing;
    scenerasterizer::Scratch mScratch;  // the processor's depth buffer and the like
    QOffscreenSurface mSurface;
    std::unique_ptr<QOpenGLContext> mContext;
    bool mFailed = false;  // the context could not be made; the view shows only the sky
    std::unique_ptr<QOpenGLShaderProgram> mProgram;
    std::unique_ptr<QOpenGLFramebufferObject> mFramebuffer;
    std::unique_ptr<QOpenGLFramebufferObject> mResolved;  // the multisampled frame, resolved
    QImage mFrame;  // the last frame drawn
    bool mChanged = true;
};

class OpenGLView3D final : public View3D {
public:
    OpenGLView3D(QWidget* parent, View3DDrawing drawing) : mWidget(new SceneWidget(mScene, drawing, parent)) {}

    // The widget draws from this view's scene, so it goes with the view (unless its
    // parent took it first).
    ~OpenGLView3D() override { delete mWidget.data(); }

    QWidget* widget() override { return mWidget; }
    void whenReady(std::function<void()> ready) override { whenOpenGLKnown(mWidget.data(), std::move(ready)); }
    // Until the answer comes, as without OpenGL.
    bool hasObjectGroup() const override { return SceneWidget::drawable(); }

    Object createObject(const QByteArray& modelText) override
    {
        std::unique_ptr<Scene::Shape>& shape = mScene.shapes[modelText];
        if (!shape) {
            shape = std::make_unique<Scene::Shape>();
            shape->mesh = scenemesh::meshFor(modelText);
        }
        mScene.items.push_back(Scene::Item{shape.get()});
        return Object(mScene.items.size() - 1);
    }

    void setScale(Object object, float scale) override
    {
        if (Scene::Item* item = find(object)) item->scale = scale;
    }
    void setPositionY(Object object, float y) override
    {
        if (Scene::Item* item = find(object)) item->position.setY(y);
    }
    void appendObject(Object object) override
    {
        if (Scene::Item* item = find(object)) item->appended = true;
    }
    void setCameraPositionZ(float z) override { mScene.camera.position.setZ(z); }
    void yawCamera(double radians) override
    {
        mScene.camera.orientation = orientation::turnedAboutOwnAxis(
            mScene.camera.orientation, orientation::kVerticalAxis, radians);
    }
    void yaw(Object object, double radians) override { turn(object, orientation::kVerticalAxis, radians); }
    void pitch(Object object, double radians) override { turn(object, orientation::kLateralAxis, radians); }
    void roll(Object object, double radians) override { turn(object, orientation::kLongitudinalAxis, radians); }
    void setOrientation(Object object, double x, double y, double z, double radians) override
    {
        if (Scene::Item* item = find(object))
            item->orientation = orientation::axisAngle(QVector3D(float(x), float(y), float(z)), radians);
    }
    void setBackgroundColor(const QColor& colour) override
    {
        if (colour.isValid()) mScene.sky = colour;
    }

    // A frame when something changed, at most a frame rate's worth a second, and none
    // while the view is hidden or parked (it draws itself again when it is shown or
    // resized). Paced like the digits beside it, a stream's frame comes in the wake-up
    // that read the headings, with them.
    void redraw() override
    {
        if (!mWidget) return;
        mWidget->markChanged();
        if (!canDraw()) return;
        if (!mFramePace)
            mFramePace = std::make_unique<Pace>(nullptr, softwareOpenGL() ? kSoftwareFramesPerSecond : kFramesPerSecond,
                                                [this] {
                                                    if (canDraw()) mWidget->frameDue();
                                                });
        mFramePace->ask();
    }

private:
    bool canDraw() const
    {
        return mWidget && mWidget->isVisible() && mWidget->width() > 1 && mWidget->height() > 1 &&
               SceneWidget::drawable();
    }

    Scene::Item* find(Object object)
    {
        return object >= 0 && size_t(object) < mScene.items.size() ? &mScene.items[size_t(object)] : nullptr;
    }

    void turn(Object object, const QVector3D& ownAxis, double radians)
    {
        if (Scene::Item* item = find(object))
            item->orientation = orientation::turnedAboutOwnAxis(item->orientation, ownAxis, radians);
    }

    Scene mScene;  // before the widget, which draws from it
    QPointer<SceneWidget> mWidget;
    std::unique_ptr<Pace> mFramePace;  // made once OpenGL is known: its rate depends on it
};

}  // namespace

std::unique_ptr<View3D> createOpenGLView(QWidget* parent)
{
    return createOpenGLViewDrawnBy(parent, View3DDrawing::Automatic);
}

std::unique_ptr<View3D> createAbsentView3D(QWidget* parent) { return std::make_unique<AbsentView3D>(parent); }

std::unique_ptr<View3D> createOpenGLViewDrawnBy(QWidget* parent, View3DDrawing drawing)
{
    // Before the answer, a view that hears it: the window does not wait for OpenGL.
    if (openGLKnown() && !openGLAvailable()) return createAbsentView3D(parent);
    return std::make_unique<OpenGLView3D>(parent, drawing);
}

void probeOpenGLInChildProcess(int argc, char** argv)
{
    askOpenGLInChildProcess([argc, argv]() mutable {
        // A bare application on the same display, which must not join the desktop's
        // session. It is never taken down: the child leaves straight after answering.
        qunsetenv("SESSION_MANAGER");
        new QGuiApplication(argc, argv);
        return probeOpenGL();
    });
}

// For the view's small frames, waking the rasterizer's helper threads costs more than
// the drawing they share.
void preferSingleThreadedSoftwareOpenGL()
{
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS")) qputenv("LP_NUM_THREADS", "0");
}
