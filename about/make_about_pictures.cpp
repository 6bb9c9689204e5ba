// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the About box's pictures through Glyphorizer's own engine and writes
// them as PNG files (about/pictures/ holds the ones the box shows):
//   product.png  a night landscape drawn by code, as a character picture in the
//                landscape's colours on black
//   logo.png     the word "Glyphorizer" under a large "G", the same way, with the
//                black around the characters made transparent so the landscape
//                shows through
// Usage: make_about_pictures <folder>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cstdio>

#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"

namespace {

// Lightest character first: on a black background the densest glyph is the brightest.
const QString kCharsOnBlack = QStringLiteral(" .,:;+ijtfLGDKW#");

QImage Landscape(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height * 0.72);
    sky.setColorAt(0.0, QColor(4, 6, 30));
    sky.setColorAt(0.55, QColor(30, 24, 90));
    sky.setColorAt(0.85, QColor(200, 70, 90));
    sky.setColorAt(1.0, QColor(255, 170, 60));
    p.fillRect(image.rect(), sky);

    QRandomGenerator stars(1998);
    for (int i = 0; i < 140; ++i) {
        const QPointF at(stars.bounded(width), stars.bounded(height * 0.45));
        const int b = 150 + stars.bounded(105);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(b, b, 255));
        p.drawEllipse(at, 2.0, 2.0);
    }

    // The sun going down behind the hills.
    const QPointF sun(width * 0.74, height * 0.64);
    QRadialGradient glow(sun, height * 0.22);
    glow.setColorAt(0.0, QColor(255, 250, 200));
    glow.setColorAt(0.45, QColor(255, 200, 60));
    glow.setColorAt(1.0, QColor(255, 120, 40, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, height * 0.22, height * 0.22);

    const auto hills = [&](double base, double amplitude, double phase, const QColor& colour) {
        QPainterPath path(QPointF(0, height));
        for (int x = 0; x <= width; x += 4) {
            const double t = static_cast<double>(x) / width;
            path.lineTo(x, height * (base - amplitude * (0.6 * std::sin(6.0 * t + phase) + 0.4 * std::sin(13.0 * t))));
        }
        path.lineTo(width, height);
        path.closeSubpath();
        p.setBrush(colour);
        p.drawPath(path);
    };
    hills(0.78, 0.05, 0.3, QColor(70, 30, 90));
    hills(0.86, 0.04, 2.1, QColor(14, 10, 34));
    return image;
}

QImage LogoSource(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient ink(0, 0, width, height);
    ink.setColorAt(0.0, QColor(0, 255, 255));
    ink.setColorAt(0.5, QColor(120, 255, 160));
    ink.setColorAt(1.0, QColor(255, 255, 120));
    QFont big(platform::SubstituteFamily(QStringLiteral("Times New Roman")));
    big.setBold(true);
    big.setPixelSize(height * 66 / 100);
    p.setFont(big);
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(QRect(0, 0, width, height * 68 / 100), Qt::AlignCenter, QStringLiteral("G"));
    QFont word(platform::SubstituteFamily(QStringLiteral("Tahoma")));
    word.setBold(true);
    word.setPixelSize(height * 15 / 100);
    p.setFont(word);
    p.drawText(QRect(0, height * 66 / 100, width, height * 32 / 100), Qt::AlignCenter, QStringLiteral("Glyphorizer"));
    return image;
}

// The picture as characters in its own colours on black, lettersPerRow across.
QImage AsCharacters(const QImage& source, int lettersPerRow, int fontSize) {
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    conversion::ConversionSettings settings;
    settings.Output = conversion::OutputKind::Picture;
    settings.CharSet = kCharsOnBlack;
    settings.LettersPerRow = lettersPerRow;
    settings.FontSize = fontSize;
    settings.FontColour.Choice = QStringLiteral("Map To Source");  // each character in its cell's colour
    settings.BackColour = {QStringLiteral("Black"), 0, 0, 0};
    platform::Bitmap bitmap(source);
    if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(bitmap)).Ok()) return {};
    return engine.Picture->Image().convertToFormat(QImage::Format_ARGB32);
}

bool Write(const QImage& image, const QString& path) {
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_about_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    const QImage product = AsCharacters(Landscape(640, 440), 108, 6);

    QImage logo = AsCharacters(LogoSource(345, 297), 86, 5);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == 0) row[x] = 0;  // black around the characters: see-through
    }

    const bool ok = Write(product, folder + QStringLiteral("/product.png")) &&
                    Write(logo, folder + QStringLiteral("/logo.png"));
    return ok ? 0 : 1;
}
