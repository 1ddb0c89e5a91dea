/*
 * Builds the connection's texts from their arguments alone and keeps no state. The three lines for
 * the receive pane share stampedEnd(), which adds the time and the line end, while the spot
 * command carries no line end because the connection appends it on sending.
 */
#include "cluster/ClusterTexts.h"

namespace tallyburn::clustertext {

QString caption(const CaptionInputs& in)
{
    const QDateTime utc = in.utcNow.toUTC();
    QString text = in.slotCaption.isEmpty() ? QStringLiteral("@ ") : in.slotCaption + QStringLiteral(" @ ");
    // Seconds are left out, so ClusterConnection::updateCaption(), which compares the new text
    // with the old, signals the passing of time at most once a minute.
    text += in.locale.toString(utc.date(), QStringLiteral("dd MMM yy")) + QStringLiteral("  ")
            + utc.time().toString(QStringLiteral("HHmm")) + QStringLiteral("Z");
    text += QStringLiteral(" [Tallyburn ") + in.version + QStringLiteral(": ") + in.stateName
            + QStringLiteral("] ");
    if (in.errorsLogged)
        text +=
            QStringLiteral(">>> Check error log in ") + in.programFolder + QStringLiteral("/ErrorLog.txt");
    return text;
}

QString cantConnect(const QString& stateName)
{
    return QStringLiteral("Can't connect while connection state is ") + stateName;
}

namespace {

// " @ 05-Mar-2024 1307" and CR LF: how every line about the link ends.
QString stampedEnd(const QDateTime& utcNow, const QLocale& locale)
{
    // Date and time are both taken from the converted value, so they roll over together: 23:30 on
    // 5 March at UTC-5 gives 06-Mar and 0430.
    const QDateTime utc = utcNow.toUTC();
    return QStringLiteral(" @ ") + locale.toString(utc.date(), QStringLiteral("dd-MMM-yyyy"))
           + QStringLiteral(" ") + utc.time().toString(QStringLiteral("HHmm")) + QStringLiteral("\r\n");
}

} // namespace

QString socketErrorLine(const QString& description, const QDateTime& utcNow, const QLocale& locale)
{
    return QStringLiteral("Network Error - ") + description + stampedEnd(utcNow, locale);
}

QString linkClosedLine(const QString& host, const QDateTime& utcNow, const QLocale& locale)
{
    return QStringLiteral("Connection closed by ") + host + stampedEnd(utcNow, locale);
}

QString reconnectedLine(const QString& host, const QDateTime& utcNow, const QLocale& locale)
{
    return QStringLiteral("Connected again to ") + host + stampedEnd(utcNow, locale);
}

QString usernameParameter(int slot)
{
    return QStringLiteral("TelnetCluster%1 Username").arg(slot);
}

QString passwordParameter(int slot)
{
    return QStringLiteral("TelnetCluster%1 Password").arg(slot);
}

QString commandParameter(int slot)
{
    return QStringLiteral("TelnetCluster%1 Cmd").arg(slot);
}

QString outgoingSpotCommand(double frequencyKHz, const QString& callsignText)
{
    // Fixed notation with one decimal rounds 14025.06 to "14025.1" and keeps large frequencies out
    // of exponent form; callsignText follows unchanged.
    return QStringLiteral("DX ") + QString::number(frequencyKHz, 'f', 1) + QStringLiteral(" ") + callsignText;
}

} // namespace tallyburn::clustertext
