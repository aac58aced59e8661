// The wording of the two legal documents, in Chinese in every language (the documents the user agrees to). Section
// titles, their order and the number of paragraphs are fixed; the web address comes from the build.
#include "features/legal/presentation/legal_document_page.h"

#include "build_config.h"

namespace {

// The address is converted at each call, but the section lists call this only while they are being
// built.
QString web()
{
    return QString::fromUtf8(BuildConfig::webUrl);
}

// Eight sections of two paragraphs each. The Chinese numerals are part of the title strings, so
// inserting or moving a section means renumbering the titles after it by hand.
QList<LegalSection> userAgreement()
{
    // The paragraphs are shown through buildParagraphRuns, so a pair of double asterisks typed
    // here would turn bold. A "%1" is filled only where the paragraph itself calls arg(web()); in
    // any other paragraph it would appear literally.
    return {
        {QStringLiteral("一、协议说明"),
         {QStringLiteral("本协议是您与Quindaroz运营方之间关于使用Quindaroz手机门店管理服务（以下简称“本服务”）的约定。"
                         "您注册、登录或使用本服务，即表示您已阅读并同意本协议。"),
          QStringLiteral("如您不同意本协议的任何内容，请不要注册或使用本服务，并可随时停止使用。")}},
        {QStringLiteral("二、服务内容"),
         {QStringLiteral("本服务为手机门店提供库存入库与出库、销售记账、串码追溯、标签与小票打印、客户与供应商管理、"
                         "员工权限、统计报表、店铺展示等管理工具。"),
          QStringLiteral("我们会根据业务发展调整、增加或下线部分功能，重要变化将在应用内提前告知。")}},
        {QStringLiteral("三、账号与安全"),
         {QStringLiteral("您应使用真实、有效的手机号和资料注册账号，并对账号下的全部操作负责。"),
          QStringLiteral("请妥善保管登录密码和已登录的设备；发现账号被他人使用时，请立即修改密码并联系我们。")}},
        {QStringLiteral("四、使用规范"),
         {QStringLiteral("您不得利用本服务记录、发布或交易违法物品，不得冒用他人信息，不得干扰或攻击本服务的正常运行。"),
          QStringLiteral("您录入的商品、价格、客户等业务数据由您自行负责，请确保其真实、合法。")}},
        {QStringLiteral("五、数据与权限"),
         {QStringLiteral("应用只在您使用相关功能时申请相机、蓝牙、定位、图片读写等权限，您可以拒绝，拒绝后仅相关功能不可用。"),
          QStringLiteral("您的业务数据保存在本服务的服务器上并定期备份，您可以随时导出自己的数据。")}},
        {QStringLiteral("六、服务变更、中断与终止"),
         {QStringLiteral("因系统维护、升级或不可抗力，本服务可能短暂中断，我们会尽量提前通知并缩短中断时间。"),
          QStringLiteral("如您严重违反本协议或法律法规，我们可以暂停或终止向您提供服务，并依法保留相关记录。")}},
        {QStringLiteral("七、免责与责任限制"),
         {QStringLiteral("本服务按现状提供；对于因网络、设备或第三方原因造成的损失，我们在法律允许的范围内不承担责任。"),
          QStringLiteral("本服务提供的统计与建议仅供参考，经营决策请以您自己的判断为准。")}},
        {QStringLiteral("八、其他"),
         {QStringLiteral("我们如何处理您的个人信息，请阅读《Quindaroz隐私政策》，它是本协议的组成部分。"),
          QStringLiteral("如对本协议有疑问，可通过应用内“我的-联系客服”或访问 %1 联系我们。").arg(web())}}, // joined-text: ok (legal text)
    };
}

// Ten sections with one to eight paragraphs. The third paragraph of the first section lists the
// topics of the other nine in order, so it has to change along with them.
QList<LegalSection> privacyPolicy()
{
    // The double asterisks mark the kinds of data shown in bold, such as the phone number and the
    // password. They are removed when the runs are built and must stay paired within one
    // paragraph.
    return {
        {QStringLiteral("一、政策说明与适用范围"),
         {QStringLiteral("Quindaroz运营方（以下简称“我们”）重视您的个人信息保护。本政策说明我们在您使用Quindaroz时如何处理您的信息。"),
          QStringLiteral("本政策适用于Quindaroz桌面客户端及其关联服务。"),
          QStringLiteral("本政策依次说明：信息的收集和使用、权限调用、委托处理与共享、保护、存储、您的权利、未成年人保护、政策更新和联系方式。")}},
        {QStringLiteral("二、我们如何收集和使用您的个人信息"),
         {QStringLiteral("注册和登录时，我们收集您的**手机号码**和**登录密码**（仅以加密形式保存），用于创建和验证账号。"),
          QStringLiteral("您录入的商品、库存、销售、**金额**、客户与供应商等业务数据，仅用于为您提供管理功能。"),
          QStringLiteral("您上传的商品图片、门店照片和头像，用于在应用和分享页中展示。"),
          QStringLiteral("连接标签打印机时，我们使用打印机的名称和地址完成连接，不收集其他设备信息。"),
          QStringLiteral("您主动复制或粘贴时，应用读取剪贴板中的文字（如**IMEI**串码），不会在后台读取剪贴板。"),
          QStringLiteral("设置门店位置时使用您的位置信息；为保障账号安全，我们会记录登录设备的型号和系统版本。"),
          QStringLiteral("以上信息均来自您的主动提供或您使用功能时的必要记录，我们不会从第三方获取您的个人信息。"),
          QStringLiteral("我们不进行个性化推荐，也不会将您的信息用于广告。")}},
        {QStringLiteral("三、权限调用说明"),
         {QStringLiteral("相机：扫描条码、二维码和拍摄商品照片时使用。"),
          QStringLiteral("图片和媒体：选择或保存商品图片、海报和小票时使用。"),
          QStringLiteral("蓝牙：连接标签打印机时使用。"),
          QStringLiteral("位置：设置门店位置和查看同城同行时使用。"),
          QStringLiteral("网络：与服务器同步您的业务数据时使用。"),
          QStringLiteral("我们不会申请通讯录、通话记录、短信等与业务无关的权限。")}},
        {QStringLiteral("四、我们如何委托处理、共享、转让和公开披露您的个人信息"),
         {QStringLiteral("我们只在提供服务所必需的范围内共享信息，并要求接收方同样保护您的信息。"),
          QStringLiteral("使用标签打印机时，打印内容仅发送到您选择的打印机。"),
          QStringLiteral("图片存储、系统分享等功能由操作系统或云存储服务完成，我们只传递完成功能所需的内容。"),
          QStringLiteral("我们不会出售、转让或公开披露您的个人信息，法律法规另有规定的除外。")}},
        {QStringLiteral("五、我们如何保护您的个人信息"),
         {QStringLiteral("数据在传输中使用加密连接，登录凭据保存在系统的安全存储中，访问数据的人员受到权限控制。"),
          QStringLiteral("如发生安全事件，我们将及时告知您事件情况和应对措施，并依法上报。")}},
        {QStringLiteral("六、我们如何存储您的个人信息"),
         {QStringLiteral("您的信息存储在中华人民共和国境内的服务器上。"),
          QStringLiteral("我们只在提供服务所需的期限内保存您的信息，注销账号后将删除或匿名化处理。"),
          QStringLiteral("业务数据通常在账号存续期间保存，日志信息通常保存不超过六个月。")}},
        {QStringLiteral("七、您的权利"),
         {QStringLiteral("您可以在应用中查看和更正您的账号资料与业务数据。"),
          QStringLiteral("您可以在系统设置中关闭已授予的权限，或撤回对本政策的同意。"),
          QStringLiteral("您可以通过“我的-编辑资料-注销账号”删除您的数据并注销账号。"),
          QStringLiteral("我们会在验证您的身份后及时处理您的请求。")}},
        {QStringLiteral("八、我们如何处理未成年人的个人信息"),
         {QStringLiteral("本服务面向门店经营者，不面向未满14周岁的未成年人。"),
          QStringLiteral("如发现在未获监护人同意的情况下收集了未满14周岁未成年人的信息，我们将尽快删除。")}},
        {QStringLiteral("九、隐私政策更新说明"),
         {QStringLiteral("本政策更新时，我们会在应用内显著提示，并在重大变化时重新征求您的同意。")}},
        {QStringLiteral("十、如何联系我们"),
         {QStringLiteral("运营方：Quindaroz运营方。"),
          QStringLiteral("应用名称：Quindaroz。"),
          QStringLiteral("您可通过应用内“我的-联系客服”或访问 %1 联系我们。").arg(web()), // joined-text: ok (legal text)
          QStringLiteral("我们通常在15个工作日内答复您的请求。")}},
    };
}

} // namespace

// Returns a reference to a list that lives until the program ends, so callers can keep it without
// copying.
const QList<LegalSection> &legalDocumentSections(LegalDocumentType type)
{
    // Both lists are built on the first call, whichever type is asked for, and reused afterwards.
    // The web address is therefore put into the sections once.
    static const QList<LegalSection> agreement = userAgreement();
    static const QList<LegalSection> policy = privacyPolicy();
    return type == LegalDocumentType::privacyPolicy ? policy : agreement;
}

// The agreement's last section cites the privacy policy by this same title, so the two wordings
// belong together.
QString legalDocumentTitle(LegalDocumentType type)
{
    return type == LegalDocumentType::privacyPolicy ? QStringLiteral("Quindaroz隐私政策")
                                                    : QStringLiteral("Quindaroz用户协议");
}

// Unlike the sections, the note is put together anew on every call.
QString legalDocumentNote(LegalDocumentType type)
{
    // The reply time of 15 working days and the menu path for closing an account also appear in
    // the policy's sections, so a change here has to be made there too.
    if (type == LegalDocumentType::privacyPolicy)
        return QStringLiteral("您可在 APP 内通过“登录页/注册页”查看全文；如需行使个人信息相关权利，可通过“我的-联系客服”入口、" // joined-text: ok
                              "访问 %1，或通过“我的-编辑资料-注销账号”提出请求，我们通常在15个工作日内答复。")
            .arg(web());
    // This note has no "%1" and so needs no arg call; it names only the in-app contact entry.
    return QStringLiteral("您可在 APP 内通过“登录页/注册页”查看全文；如对服务规则、账号责任或协议条款有疑问，"
                          "可通过“我的-联系客服”入口联系我们。");
}
