#pragma once

#include "pet/panels/moments.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace pemmo {

// Works out which clips look distinct on a style: measures the still face at five points
// of every gesture against the rest face, one gesture per event-loop turn, and keeps
// those that move enough and differ from each other (at least 3).
class ClipChooser : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::vector<Clip>)>;

    explicit ClipChooser(QObject* parent = nullptr);
    ~ClipChooser() override;

    // `done` runs once, later on the event loop, unless the chooser has gone by then.
    void choose(const EyeConfig& config, Done done);

private:
    struct Job;

    void measureNext(std::shared_ptr<Job> job);
};

}
