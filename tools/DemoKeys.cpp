// Makes the demo's RSA key pairs (2048 bits, PEM) in a folder of the build tree:
//   merchant_private.pem, merchant_public.pem   the merchant's pair: the app signs its Alipay
//                                               orders with the private key, the stand-in
//                                               server's Alipay side checks them with the public one;
//   alipay_private.pem, alipay_public.pem       the payment service's pair: the stand-in signs
//                                               its trade notifications, the server checks them.
// Private keys are PKCS#8, unencrypted, readable by their owner only. Nothing here is committed.
//
//   corvina-demo-keys DIR
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string pem(EVP_PKEY *key, bool isPrivate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    const int ok = isPrivate ? PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio, key);
    std::string text;
    if (ok == 1) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        text.assign(data, size_t(size));
    }
    BIO_free(bio);
    return text;
}

// Written beside the target and renamed over it, so a reader never sees half a key; the private
// file is made owner-only before anything is written into it.
bool writeFile(const fs::path &path, const std::string &text, bool isPrivate)
{
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream create(temporary, std::ios::binary | std::ios::trunc);
        if (!create)
            return false;
    }
    std::error_code error;
    if (isPrivate)
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error)
        return false;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return false;
    fs::rename(temporary, path, error);
    return !error;
}

bool makePair(const fs::path &dir, const std::string &name)
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    if (!key)
        return false;
    const std::string privateText = pem(key, true);
    const std::string publicText = pem(key, false);
    EVP_PKEY_free(key);
    return !privateText.empty() && !publicText.empty()
           && writeFile(dir / (name + "_private.pem"), privateText, true)
           && writeFile(dir / (name + "_public.pem"), publicText, false);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: corvina-demo-keys DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::cerr << "corvina-demo-keys: cannot make " << dir << "\n";
        return 1;
    }
    for (const char *name : {"merchant", "alipay"}) {
        if (!makePair(dir, name)) {
            std::cerr << "corvina-demo-keys: cannot make the " << name << " key pair in " << dir << "\n";
            return 1;
        }
    }
    return 0;
}
