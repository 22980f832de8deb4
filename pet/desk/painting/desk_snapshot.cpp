/*
 * Draws a pet into an image of its own and sets named poses on the drive it is drawn from. The two
 * functions share only that drive: the pose has to be applied before the picture is taken, since
 * drawing reads the drive as const. The painting itself is left to DeskScene::paintPet.
 */
#include "pet/desk/painting/desk_snapshot.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/painting/desk_scene.h"
#include "toolkit/canvas.h"

#include <QPainter>

namespace pemmo::desk_snapshot {

QImage picture(const EyeConfig& config, const EyeDrive& drive, int pixels, double side, Drawn drawn)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A QImage of a given size starts with uninitialised pixels, so it is cleared before anything
    // is blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        // Zero, a negative side and NaN all fall back to the share: 200 pixels give a side of 104,
        // moved in by 48 on each edge.
        if (!(side > 0))
            side = pixels * squareShare;
        canvas.translate((pixels - side) / 2, (pixels - side) / 2);
        DeskScene::paintPet(
            canvas, side, PetPicture { .config = config, .drive = drive, .onlyMeasured = drawn == Drawn::measured });
    }
    painter.end();
    return image;
}

// Channels a pose does not name keep their values, so "smile" applied after "blink" leaves the
// eyes half shut.
bool applyPose(EyeDrive& drive, std::string_view name)
{
    Pose& pose = drive.pose;
    const auto both = [&pose](Channel left, Channel right, double v) {
        pose.set(left, v);
        pose.set(right, v);
    };
    if (name == "rest")
        return true;
    if (name == "blink" || name == "shut") {
        both(Channel::eyeCloseLeft, Channel::eyeCloseRight, name == "blink" ? 0.5 : 1.0);
        return true;
    }
    if (name == "left" || name == "right") {
        pose.set(Channel::gazeX, name == "left" ? -1.0 : 1.0);
        pose.set(Channel::gazeY, 0.0);
        pose.set(Channel::gazeWeight, 1.0);
        return true;
    }
    if (name == "squint") {
        both(Channel::eyeCaretLeft, Channel::eyeCaretRight, 1.0);
        return true;
    }
    if (name == "smile") {
        pose.show(Channel::mouthShape, static_cast<std::int32_t>(MouthShape::smile), 1.0);
        return true;
    }
    if (name == "wave") {
        // One arm high, the other half up; a step, perked ears, a swung tail.
        pose.set(Channel::armLeft, 2.3);
        pose.set(Channel::armRight, 1.2);
        pose.set(Channel::legLeft, 0.5);
        pose.set(Channel::earLeft, 0.62);
        pose.set(Channel::earRight, -0.4);
        pose.set(Channel::tail, 0.8);
        pose.set(Channel::whiskerLift, 0.6);
        pose.show(Channel::mouthShape, static_cast<std::int32_t>(MouthShape::grin), 1.0);
        return true;
    }
    // Names match exactly, case included; one added to poseNames needs a branch above.
    return false;
}

}
