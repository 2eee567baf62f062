#include "wave/sndfile/SndfileDecoder.h"

#ifdef _WIN32
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "player/Failure.h"
#ifdef _WIN32
#include "player/WindowsSystem.h"
#endif

namespace corvane {

namespace {

/// The source's container, where it is not a WAV of some kind, and its samples, in words.
std::string Encoding(int format) {
  std::string container;
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_AIFF:
      container = "AIFF ";
      break;
    case SF_FORMAT_AU:
      container = "AU ";
      break;
    case SF_FORMAT_CAF:
      container = "CAF ";
      break;
    case SF_FORMAT_W64:
      container = "W64 ";
      break;
    case SF_FORMAT_RF64:
      container = "RF64 ";
      break;
    case SF_FORMAT_FLAC:
      container = "FLAC ";
      break;
    case SF_FORMAT_OGG:
      container = "Ogg ";
      break;
    default:
      break;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return container + "8 bit";
    case SF_FORMAT_PCM_16:
      return container + "16 bit";
    case SF_FORMAT_PCM_24:
      return container + "24 bit";
    case SF_FORMAT_PCM_32:
      return container + "32 bit";
    case SF_FORMAT_FLOAT:
      return container + "virgola mobile 32 bit";
    case SF_FORMAT_DOUBLE:
      return container + "virgola mobile 64 bit";
    case SF_FORMAT_ULAW:
      return container + "μ-law";
    case SF_FORMAT_ALAW:
      return container + "A-law";
    case SF_FORMAT_IMA_ADPCM:
      return container + "IMA ADPCM";
    case SF_FORMAT_MS_ADPCM:
      return container + "MS ADPCM";
    case SF_FORMAT_GSM610:
      return container + "GSM 6.10";
    case SF_FORMAT_VORBIS:
      return container + "Vorbis";
    case SF_FORMAT_OPUS:
      return container + "Opus";
    case SF_FORMAT_MPEG_LAYER_I:
      return container + "MPEG layer I";
    case SF_FORMAT_MPEG_LAYER_II:
      return container + "MP2";
    case SF_FORMAT_MPEG_LAYER_III:
      return container + "MP3";
    default:
      return container + "codifica compressa";
  }
}

/// Why libsndfile could not open a file, in Italian.
std::string OpenReason(int error, int systemError) {
  switch (error) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "formato non riconosciuto";
    case SF_ERR_MALFORMED_FILE:
      return "file danneggiato o malformato";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "codifica dei campioni non supportata";
    case SF_ERR_SYSTEM:
      return systemError != 0 ? SystemErrorReason(systemError) : "errore del sistema";
    default:
      // The library's own codes name the fault in its words, which say where it lies.
      return std::string("file danneggiato o malformato (") + sf_strerror(nullptr) + ")";
  }
}

/// The narrowest read whose numbers are those of the double read exactly: libsndfile gives
/// 16-bit and smaller samples, the companded ones and the ADPCM decoders' output as shorts
/// (the double read divides those by 2^15), 24- and 32-bit ones as ints at 2^31, and floats
/// as floats. Everything else, FLAC and the lossy codecs among it, is read as doubles.
SampleType NativeTypeOf(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  if (container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG || container == SF_FORMAT_MPEG)
    return SampleType::Double;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
      return SampleType::Int16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return SampleType::Int32;
    case SF_FORMAT_FLOAT:
      return SampleType::Float;
    default:
      return SampleType::Double;
  }
}

class SndfileSource final : public SoundSource {
 public:
  SndfileSource(SNDFILE* file, const SF_INFO& sfInfo)
      : file_(file), native_(NativeTypeOf(sfInfo.format)) {
    info_.frames = sfInfo.frames;
    info_.channels = sfInfo.channels;
    info_.sampleRate = sfInfo.samplerate;
    info_.encoding = Encoding(sfInfo.format);
  }
  ~SndfileSource() override { sf_close(file_); }
  SndfileSource(const SndfileSource&) = delete;
  SndfileSource& operator=(const SndfileSource&) = delete;

  const SoundInfo& Info() const override { return info_; }

  std::int64_t ReadFrames(double* samples, std::int64_t count) override {
    return Checked(sf_readf_double(file_, samples, count), count);
  }

  SampleType NativeType() const override { return native_; }

  std::int64_t ReadNative(void* samples, std::int64_t count) override {
    switch (native_) {
      case SampleType::Int16:
        return Checked(sf_readf_short(file_, static_cast<short*>(samples), count), count);
      case SampleType::Int32:
        return Checked(sf_readf_int(file_, static_cast<int*>(samples), count), count);
      case SampleType::Float:
        return Checked(sf_readf_float(file_, static_cast<float*>(samples), count), count);
      case SampleType::Double:
        break;
    }
    return ReadFrames(static_cast<double*>(samples), count);
  }

 private:
  std::int64_t Checked(sf_count_t got, std::int64_t count) {
    // A short read is the end, or a fault in the middle of the file: only the second is told.
    if (got < count && sf_error(file_) != SF_ERR_NO_ERROR)
      throw Failure(FailureKind::FileOpen,
                    std::string("errore durante la decodifica (") + sf_strerror(file_) + ")");
    return got;
  }

  SNDFILE* file_;
  SampleType native_;
  SoundInfo info_;
};

}  // namespace

std::unique_ptr<SoundSource> SndfileDecoder::Open(const std::string& path) {
  SF_INFO sfInfo{};
  errno = 0;
#ifdef _WIN32
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) throw Failure(FailureKind::FileOpen, "nome di file non valido");
  SNDFILE* file = sf_wchar_open(wide->c_str(), SFM_READ, &sfInfo);
#else
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
#endif
  const int systemError = errno;
  if (file == nullptr)
    throw Failure(FailureKind::FileOpen, OpenReason(sf_error(nullptr), systemError));
  // Doubles at full scale ±1 whatever the samples: integers divided by their full scale, floats
  // as they are.
  sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  return std::make_unique<SndfileSource>(file, sfInfo);
}

std::vector<std::string> SndfileDecoder::Extensions() {
  // Other names in use for the same kinds of file.
  std::vector<std::string> extensions{"wav", "aif", "aiff", "aifc", "snd", "ogg", "opus"};
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO format{};
    format.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
    // Raw data has no header to read its format from.
    if (format.extension == nullptr || (format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW)
      continue;
    extensions.emplace_back(format.extension);
  }
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}

}  // namespace corvane
