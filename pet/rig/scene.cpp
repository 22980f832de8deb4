/*
 * Copies a drive's per-frame scalars into a plain Scene; momentS is not among them and keeps its
 * zero default.
 */
#include "pet/rig/scene.h"

#include "pet/core/eye_drive.h"

namespace pemmo {

Scene Scene::of(const EyeDrive& drive)
{
    return { .excitement = drive.excitement,
        .phase = drive.phase,
        .twirl = drive.twirl,
        .offset = drive.offset,
        .effect = drive.effect,
        .time = drive.time,
        .intensity = drive.ambientIntensity,
        .ambientEnergy = drive.ambientEnergy };
}

}
