; Fichier de langue de Velmora : français.
; Velmora language file: French.

[Messages]
MS_Processing=Création du PDF...
MS_Opening=Ouverture...
MS_Info=Information
MS_Error=Erreur
MS_Success=Le fichier PDF a été créé.
MS_Ver=Version %1
MS_SelImage=Ajouter des images
MS_SaveAs=Enregistrer sous
MS_Total=Images dans la liste : %1.
MS_Tip1=Cliquez sur « Ajouter images » ou « Ouvrir dossier » pour ajouter des images.
MS_Tip2=Cliquez sur « Convertir » pour créer un fichier PDF à partir des images de la liste.
MS_Tip4=Veuillez d'abord ajouter des images, puis lancer la conversion.
MS_Tip5=Une erreur s'est produite lors de l'enregistrement du fichier.
MS_Tip6=Toutes les images seront retirées de la liste. Voulez-vous continuer ?
MS_Tip7=Les images sélectionnées seront retirées de la liste. Voulez-vous continuer ?
MS_Tip8=La marge est trop grande. Veuillez la modifier.
MS_Custom=Personnalisé
MS_FirstPic=Taille de l'image
MS_AllImages=Fichiers image
MS_AllFiles=Tous les fichiers
MS_NotWrite=Vous n'avez pas le droit d'écrire dans ce dossier. Veuillez choisir un autre dossier de sortie.
MS_PathNotExist=Le dossier de sortie n'existe pas.
MS_PageInfo=Page %1 sur %2, %3, %4 images

[FrmVelmora]
BtnOpenFiles.Caption=Ajouter images
BtnOpenFolder.Caption=Ouvrir dossier
BtnConvert.Caption=Convertir
BtnHelp.Caption=Aide
BtnSysMinSize.Hint=Réduire
BtnSysClose.Hint=Fermer
LabelLanguage.Caption=" Language"
LabelImage.Caption=Images
BtnAscend.Hint=Tri croissant
BtnDescend.Hint=Tri décroissant
LabelPDF.Caption=PDF
LabelWait.Caption=Traitement...
LabelPaper.Caption=Papier
ComboBoxSize.Items=A0||A1||A2||A3||A4||A5||A6||B5||US Letter||US Legal||US Ledger||US Tabloid||Taille de l'image||Personnalisé
LabelScale.Caption=Échelle %
LabelLandscape.Caption=Paysage
LabelWidth.Caption=Largeur
LabelHeight.Caption=Hauteur
LabelMargin.Caption=Marge (cm)
Labelcompress.Caption=Compression
ComboBoxCop.Items=Sans compression||RLE||G4FAX (noir et blanc)||G3FAX2D (noir et blanc)||JPEG||LZW
LabelQuality.Caption=Qualité
LabelPos.Caption=Position sur la page
ComboBoxPos.Items=En haut à gauche||En haut au centre||En haut à droite||Au milieu à gauche||Au centre||Au milieu à droite||En bas à gauche||En bas au centre||En bas à droite
LabelMerge.Caption=Grille
ComboBoxMerge.Items=Aucune||1 x 2||1 x 3||1 x 4||2 x 1||2 x 2||2 x 3||2 x 4||3 x 1||3 x 2||3 x 3||3 x 4||4 x 1||4 x 2||4 x 3||4 x 4
LabelNum.Caption=Numéros de page
BtnPrev.Caption=Aperçu
LabelTitle.Caption=Titre
LabelAuthor.Caption=Auteur
LabelSubject.Caption=Sujet
Labelkeyword.Caption=Mots-clés
SaveDialog1.Title=Enregistrer sous
PM_Prev.Caption=Aperçu
PM_R90.Caption=Rotation de 90° dans le sens horaire
PM_R270.Caption=Rotation de 90° dans le sens antihoraire
PM_SelAll.Caption=Tout sélectionner
PM_SelBack.Caption=Inverser la sélection
PM_SelNone.Caption=Tout désélectionner
PM_Paste.Caption=Coller
PM_DelSel.Caption=Retirer de la liste les images sélectionnées
PM_DelAll.Caption=Vider la liste
PM_Pro.Caption=Propriétés
PM_DoS.Caption=Convertir en un seul PDF
PM_DoM.Caption=Convertir en plusieurs PDF (un par page)
PM_KeepJpeg.Caption=Conserver les images JPEG telles quelles
PM_Ocr.Caption=Texte interrogeable (OCR)

[FrmPreview]
LabelFile1.Caption=N/D
LabelIndex1.Caption=N/D
LabelSize1.Caption=N/D
LabelFile.Caption=Nom du fichier
LabelIndex.Caption=Index de l'image
LabelSize.Caption=Taille
BtnOk.Caption=OK
BtnSysClose.Hint=Fermer

[FrmPreviewPDF]
BtnOk.Caption=OK
BtnSysClose.Hint=Fermer

[FrmEndMsg]
BtnOpen.Caption=Ouvrir le dossier
BtnClose.Caption=Fermer

[FrmOutputFolder]
Caption=Confirmer le dossier de sortie
LabelTitle.Caption=Dossier de sortie
BtnBrowse.Caption=Parcourir...
BtnOpen.Caption=Ouvrir
BtnOk.Caption=OK
BtnCancel.Caption=Annuler
