/* 系統保留檔B */
CREATE TABLE [dbo].[SYSSB] (
	[SB001] [varchar](20) NOT NULL,
	[SB002] [varchar](60) NULL,
	[SB003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSSB] PRIMARY KEY CLUSTERED ([SB001]) ON [PRIMARY]
) ON [PRIMARY]
GO
