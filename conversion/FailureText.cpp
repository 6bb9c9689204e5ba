// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/FailureText.h"

namespace conversion {

QString ConversionFailureText(FailureSpeaker speaker, ConversionStep step, OutputKind kind, std::uint32_t error,
                              const QString& source) {
    const QString n = QString::number(error);
    const bool capture = step == ConversionStep::Capture;
    const bool text = kind == OutputKind::Text;
    const QString initializing = QStringLiteral("Error initializing ASCII conversion class.\n\n");
    switch (speaker) {
        case FailureSpeaker::InitializeConverter:
            return initializing + QStringLiteral("InitializeConverter() - Error number: ") + n;
        case FailureSpeaker::ConvertCommand:
            return (capture ? initializing
                    : text  ? QStringLiteral("Error converting image to text.\n\n")
                            : QStringLiteral("Error converting image to bitmap.\n\n")) +
                   QStringLiteral("ConvertBtn->Click() - Error number: ") + n;
        case FailureSpeaker::BatchRun:
            if (capture) return initializing + QStringLiteral("StartBtn->Click() - Error number: ") + n;
            return (text ? QStringLiteral("Error converting image to text:\n\n")
                         : QStringLiteral("Error converting image to picture:\n\n")) +
                   source + QStringLiteral("\n\nError number returned was: ") + n +
                   QStringLiteral("\n\nWhat would you like to do? ");
        case FailureSpeaker::Tool: {
            // A tool says why in words, without the engine's numbers.
            const QString what = capture ? QStringLiteral("cannot take in the picture")
                                 : text  ? QStringLiteral("cannot convert the picture to text")
                                         : QStringLiteral("cannot convert the picture to a picture");
            switch (error) {
                case 1:
                    return what + (capture || text ? QStringLiteral(": not enough memory")
                                                   : QStringLiteral(": not enough memory, or no characters to draw"));
                case 2: return what + QStringLiteral(": it has no pixels");
                case 3: return what + QStringLiteral(": no colours of the picture to take");
                case 128: return what + QStringLiteral(": stopped");
                default: return what;
            }
        }
    }
    return n;
}

}  // namespace conversion
