// The readings inside the replies of the polled sensors, apart from the exchanges that fetch them.
#include "runtime/vb.h"
#include "sensors/modCorvisent.h"
#include "settings/modSupport.h"

namespace modCorvisent {

namespace {
// Whether the field begins with a number: blanks, a sign, then a digit or a point and a digit.
// The blanks are those the conversion passes over anywhere in the field.
bool startsWithNumber(const QString& field) {
    bool signSeen = false;
    bool pointSeen = false;
    for (QChar c : field) {
        if (c == u' ' || c == u'\t' || c == u'\n') continue;
        if (c >= u'0' && c <= u'9') return true;
        if (c == u'.' && !pointSeen) {
            pointSeen = true;
        } else if ((c == u'+' || c == u'-') && !signSeen && !pointSeen) {
            signSeen = true;
        } else {
            return false;
        }
    }
    return false;
}

// The number a field begins with, as text; "" when the field begins with anything else ("T1 error",
// "Invalid request"), which would otherwise read as 0.
QString numberOf(const QString& field) {
    return startsWithNumber(field) ? rt::CStr(rt::Val(field)) : QString();
}
} // namespace

QString ReadingOfReply(int kind, const QString& reply) {
    switch (kind) {
    case modSupport::typeTemperature:
    case modSupport::typeDistance:
        return numberOf(rt::Left(reply, 6));
    case modSupport::typeHumidity:
        return numberOf(rt::Left(reply, 5));
    case modSupport::typeAccel: {
        const QString x = numberOf(rt::Mid(reply, 1, 6));
        const QString y = numberOf(rt::Mid(reply, 8, 6));
        return x.isEmpty() || y.isEmpty() ? QString() : x + QStringLiteral(" / ") + y;
    }
    default:
        return QString();
    }
}

QString ComboHalf(const QString& reply) {
    return numberOf(rt::Left(reply, 5));
}

} // namespace modCorvisent
