/*
 * Registers process-wide QFont substitutions, so widgets asking for one of three designed faces
 * draw with its Liberation counterpart.
 */
#include "common/fonts/Fonts.h"

#include <QFont>

void installFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
