// Weak stand-ins for the model's touch and reaction members while eyes_touch.cpp and
// eyes_reactions.cpp grow: each real definition there replaces the one here at link
// time. A model built on these alone still advances and paints, without reactions.
#include "pet/eyes_model.h"

namespace pemmo {

// Two ordinary definitions of one member would stop the link with a duplicate symbol; a weak one
// may stand beside a strong one. The parameter list is part of the symbol, so these signatures
// have to follow the class declaration when it changes.
#define PEMMO_WEAK [[gnu::weak]]

// The parameters stay unnamed because the bodies do not use them, which avoids unused-parameter
// warnings.
PEMMO_WEAK void EyesModel::tapAt(double, double) { }
PEMMO_WEAK void EyesModel::onTap() { }
PEMMO_WEAK void EyesModel::onTouch(QPointF) { }
PEMMO_WEAK void EyesModel::onTouchRelease() { }
PEMMO_WEAK void EyesModel::cuddle() { }
PEMMO_WEAK void EyesModel::onHeld(bool) { }
PEMMO_WEAK void EyesModel::onFling(double) { }
PEMMO_WEAK void EyesModel::onImpact(double, double, double) { }
PEMMO_WEAK void EyesModel::popSnot() { }
PEMMO_WEAK void EyesModel::popDreamBubble() { }
PEMMO_WEAK void EyesModel::playPeekaboo() { }
PEMMO_WEAK void EyesModel::say(Topic) { }
PEMMO_WEAK void EyesModel::sayLine(const std::string&, bool) { }
PEMMO_WEAK void EyesModel::sayDream(DreamKind) { }
PEMMO_WEAK void EyesModel::dreamNow() { }
// A bool member has to return something even when it does nothing, as running off its end would be
// undefined behaviour; the answer here is a plain no.
PEMMO_WEAK bool EyesModel::wakeToGreet() { return false; }
PEMMO_WEAK void EyesModel::clearVisitor() { }
PEMMO_WEAK void EyesModel::wakeAmbient() { }
// The steps that take a time drop it: nothing is stored, so nothing is caught up later.
PEMMO_WEAK void EyesModel::stepLanding(double) { }
PEMMO_WEAK void EyesModel::stepDouble() { }
PEMMO_WEAK void EyesModel::stepGame() { }
PEMMO_WEAK void EyesModel::stepGrowth() { }
PEMMO_WEAK void EyesModel::stepWeatherReactions(double) { }
PEMMO_WEAK void EyesModel::stepFestival() { }
PEMMO_WEAK void EyesModel::stepMusic(double) { }
PEMMO_WEAK void EyesModel::stepNightfall() { }
PEMMO_WEAK void EyesModel::stepBattery() { }
PEMMO_WEAK void EyesModel::stepCalendar() { }
PEMMO_WEAK void EyesModel::stepAmbientEnergy(double) { }
PEMMO_WEAK void EyesModel::stepBrain(double) { }
PEMMO_WEAK void EyesModel::stepFocus() { }
PEMMO_WEAK void EyesModel::stepVisit() { }
PEMMO_WEAK void EyesModel::stepWish(double) { }
PEMMO_WEAK void EyesModel::stepBubbles(double) { }
PEMMO_WEAK void EyesModel::stepChatter(double) { }
// Returns an empty optional, so a caller has to test the result before reading any inputs from it.
PEMMO_WEAK std::optional<DreamInputs> EyesModel::dreamSource() { return std::nullopt; }

#undef PEMMO_WEAK

}
