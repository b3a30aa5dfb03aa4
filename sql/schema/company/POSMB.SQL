/* 收銀鍵盤設定 */
CREATE TABLE [dbo].[POSMB] (
	[KEYID] [varchar](4) NOT NULL,
	[HEAD] [varchar](10) NULL,
	[DATA] [varchar](255) NULL,
	[TAIL] [varchar](10) NULL,
	[PS] [varchar](60) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMB] PRIMARY KEY CLUSTERED ([KEYID]) ON [PRIMARY]
) ON [PRIMARY]
GO
