/* 系統保留檔 */
CREATE TABLE [dbo].[DRVSG] (
	[SG001] [varchar](20) NOT NULL,
	[SG002] [varchar](60) NULL,
	[SG003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSG] PRIMARY KEY CLUSTERED ([SG001]) ON [PRIMARY]
) ON [PRIMARY]
GO
