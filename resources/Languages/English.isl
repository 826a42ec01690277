; Velmora language file: English.
; Keys of a window section are <Component>.<Property>=<Value>; list entries are joined by "||".

[Messages]
MS_Processing=Creating PDF...
MS_Opening=Opening...
MS_Info=Information
MS_Error=Error
MS_Success=The PDF file has been created.
MS_Ver=Version %1
MS_SelImage=Add Pictures
MS_SaveAs=Save As
MS_Total=%1 files in the list.
MS_Tip1=Click "Add Pictures" or "Open Folder" to add pictures.
MS_Tip2=Click "Convert" to make a PDF file from the pictures in the list.
MS_Tip4=Please add picture files first, then convert them.
MS_Tip5=An error occurred while saving the file.
MS_Tip6=All pictures will be removed from the list. Are you sure?
MS_Tip7=The selected pictures will be removed from the list. Are you sure?
MS_Tip8=The margin is too large. Please change it.
MS_Custom=Custom
MS_FirstPic=Picture size
MS_AllImages=Picture files
MS_AllFiles=All files
MS_NotWrite=You may not write to this folder. Please choose another output folder.
MS_PathNotExist=The output folder does not exist.
MS_PageInfo=Page %1 of %2, %3, %4 pictures

[FrmVelmora]
BtnOpenFiles.Caption=Add Pictures
BtnOpenFolder.Caption=Open Folder
BtnConvert.Caption=Convert
BtnHelp.Caption=Help
BtnSysMinSize.Hint=Minimize
BtnSysClose.Hint=Close
LabelLanguage.Caption=" Language"
LabelImage.Caption=Pictures
BtnAscend.Hint=Sort ascending
BtnDescend.Hint=Sort descending
LabelPDF.Caption=PDF
LabelWait.Caption=Processing...
LabelPaper.Caption=Paper
ComboBoxSize.Items=A0||A1||A2||A3||A4||A5||A6||B5||US Letter||US Legal||US Ledger||US Tabloid||Picture size||Custom
LabelScale.Caption=Scale %
LabelLandscape.Caption=Landscape
LabelWidth.Caption=Width
LabelHeight.Caption=Height
LabelMargin.Caption=Margin (cm)
Labelcompress.Caption=Compression
ComboBoxCop.Items=Uncompressed||RLE||G4FAX (black & white)||G3FAX2D (black & white)||JPEG||LZW
LabelQuality.Caption=Quality
LabelPos.Caption=Position on the page
ComboBoxPos.Items=Top left||Top center||Top right||Middle left||Center||Middle right||Bottom left||Bottom center||Bottom right
LabelMerge.Caption=Grid
ComboBoxMerge.Items=None||1 x 2||1 x 3||1 x 4||2 x 1||2 x 2||2 x 3||2 x 4||3 x 1||3 x 2||3 x 3||3 x 4||4 x 1||4 x 2||4 x 3||4 x 4
LabelNum.Caption=Page numbers
BtnPrev.Caption=Preview
LabelTitle.Caption=Title
LabelAuthor.Caption=Author
LabelSubject.Caption=Subject
Labelkeyword.Caption=Keywords
SaveDialog1.Title=Save As
PM_Prev.Caption=Preview
PM_R90.Caption=Rotate 90° Clockwise
PM_R270.Caption=Rotate 90° Counterclockwise
PM_SelAll.Caption=Select All
PM_SelBack.Caption=Invert Selection
PM_SelNone.Caption=Select None
PM_Paste.Caption=Paste
PM_DelSel.Caption=Remove Selected Pictures from List
PM_DelAll.Caption=Clear List
PM_Pro.Caption=Properties
PM_DoS.Caption=Convert to One PDF
PM_DoM.Caption=Convert to Several PDFs (One per Page)
PM_KeepJpeg.Caption=Keep JPEG pictures unchanged
PM_Ocr.Caption=Searchable text (OCR)

[FrmPreview]
LabelFile1.Caption=N/A
LabelIndex1.Caption=N/A
LabelSize1.Caption=N/A
LabelFile.Caption=File name
LabelIndex.Caption=Image index
LabelSize.Caption=Size
BtnOk.Caption=OK
BtnSysClose.Hint=Close

[FrmPreviewPDF]
BtnOk.Caption=OK
BtnSysClose.Hint=Close

[FrmEndMsg]
BtnOpen.Caption=Open Folder
BtnClose.Caption=Close

[FrmOutputFolder]
Caption=Confirm Output Folder
LabelTitle.Caption=Output folder
BtnBrowse.Caption=Browse...
BtnOpen.Caption=Open
BtnOk.Caption=OK
BtnCancel.Caption=Cancel
