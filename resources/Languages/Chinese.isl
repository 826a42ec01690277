; Velmora 语言文件：简体中文。
; Velmora language file: Chinese (simplified).

[Messages]
MS_Processing=正在创建PDF...
MS_Opening=正在打开...
MS_Info=提示
MS_Error=错误
MS_Success=PDF文件创建成功。
MS_Ver=版本 %1
MS_SelImage=添加图片
MS_SaveAs=另存为
MS_Total=列表中共有 %1 个图片，
MS_Tip1=点击“选择图片”或“打开文件夹”按钮添加图片。
MS_Tip2=点击“开始转换”按钮将列表中的图片制作成PDF文件。
MS_Tip4=请先选择图片文件，然后进行转换。
MS_Tip5=保存文件时发生错误。
MS_Tip6=列表中的图片将被删除，确定吗？
MS_Tip7=选择的图片将被删除，确定吗？
MS_Tip8=边距过大，请修改。
MS_Custom=自定义
MS_FirstPic=图片尺寸
MS_AllImages=图片文件
MS_AllFiles=所有文件
MS_NotWrite=没有权限写入，请选择一个新的输出文件夹。
MS_PathNotExist=输出文件夹不存在。
MS_PageInfo=第 %1 页，共 %2 页，%3，%4 张图片

[FrmVelmora]
BtnOpenFiles.Caption=选择图片
BtnOpenFolder.Caption=打开文件夹
BtnConvert.Caption=开始转换
BtnHelp.Caption=帮 助
BtnSysMinSize.Hint=最小化
BtnSysClose.Hint=关闭
LabelLanguage.Caption=" Language"
LabelImage.Caption=图片文件
BtnAscend.Hint=升序排序
BtnDescend.Hint=降序排序
LabelPDF.Caption=PDF文件
LabelWait.Caption=正在处理...
LabelPaper.Caption=纸张
ComboBoxSize.Items=A0||A1||A2||A3||A4||A5||A6||B5||US Letter||US Legal||US Ledger||US Tabloid||图片尺寸||自定义
LabelScale.Caption=比例%
LabelLandscape.Caption=横向
LabelWidth.Caption=宽度
LabelHeight.Caption=高度
LabelMargin.Caption=边距(cm)
Labelcompress.Caption=压缩
ComboBoxCop.Items=不压缩||RLE||G4FAX (黑白)||G3FAX2D (黑白)||JPEG||LZW
LabelQuality.Caption=质量
LabelPos.Caption=在纸张中的位置
ComboBoxPos.Items=左 - 上||中 - 上||右 - 上||左 - 中||中 - 中||右 - 中||左 - 下||中 - 下||右 - 下
LabelMerge.Caption=拼图
ComboBoxMerge.Items=无||1 行 2 列||1 行 3 列||1 行 4 列||2 行 1 列||2 行 2 列||2 行 3 列||2 行 4 列||3 行 1 列||3 行 2 列||3 行 3 列||3 行 4 列||4 行 1 列||4 行 2 列||4 行 3 列||4 行 4 列
LabelNum.Caption=页码
BtnPrev.Caption=效果预览
LabelTitle.Caption=标题
LabelAuthor.Caption=作者
LabelSubject.Caption=主题
Labelkeyword.Caption=关键词
SaveDialog1.Title=另存为
PM_Prev.Caption=预览
PM_R90.Caption=顺时针旋转90°
PM_R270.Caption=逆时针旋转90°
PM_SelAll.Caption=全部选择
PM_SelBack.Caption=反向选择
PM_SelNone.Caption=全部不选
PM_Paste.Caption=粘贴
PM_DelSel.Caption=从列表中删除选择的图片
PM_DelAll.Caption=清空列表
PM_Pro.Caption=属性
PM_DoS.Caption=转换为一个PDF
PM_DoM.Caption=转换为多个PDF（单页）
PM_KeepJpeg.Caption=保持 JPEG 图片原样
PM_Ocr.Caption=可搜索文本 (OCR)

[FrmPreview]
LabelFile1.Caption=无
LabelIndex1.Caption=无
LabelSize1.Caption=无
LabelFile.Caption=文件名
LabelIndex.Caption=图片索引
LabelSize.Caption=尺寸
BtnOk.Caption=确定
BtnSysClose.Hint=关闭

[FrmPreviewPDF]
BtnOk.Caption=确定
BtnSysClose.Hint=关闭

[FrmEndMsg]
BtnOpen.Caption=打开文件夹
BtnClose.Caption=关闭

[FrmOutputFolder]
Caption=确认输出路径
LabelTitle.Caption=输出文件夹
BtnBrowse.Caption=选择文件夹...
BtnOpen.Caption=打开
BtnOk.Caption=确定
BtnCancel.Caption=取消
