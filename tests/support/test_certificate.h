#pragma once

// A throwaway certificate for 127.0.0.1, made with the openssl tool for one
// test run, and a client configuration that trusts it alone besides the
// system's authorities.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <optional>

namespace kestrand::test {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString certificate_path;
    QString key_path;
};

// Empty when the openssl tool is missing or fails.
inline std::optional<TestCertificate> make_test_certificate(const QTemporaryDir &dir)
{
    TestCertificate made;
    made.certificate_path = dir.filePath(QStringLiteral("cert.pem"));
    made.key_path = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   made.key_path, QStringLiteral("-out"), made.certificate_path});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return std::nullopt;
    QFile certificate(made.certificate_path);
    QFile key(made.key_path);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return std::nullopt;
    made.certificate = QSslCertificate(&certificate, QSsl::Pem);
    made.key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
    if (made.certificate.isNull() || made.key.isNull())
        return std::nullopt;
    return made;
}

// Makes every client of this process trust certificate, and only for the
// run: the system's store is not touched.
inline void trust_for_this_process(const QSslCertificate &certificate)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace kestrand::test
