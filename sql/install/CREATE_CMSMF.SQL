/* 幣別 */
CREATE TABLE [dbo].[CMSMF] (
	[MF001] [varchar](4) NOT NULL,
	[MF002] [varchar](10) NULL,
	[MF003] [varchar](1) NULL,
	[MF004] [varchar](1) NULL,
	[MF005] [varchar](1) NULL,
	[MF006] [varchar](1) NULL,
	[MF007] [varchar](255) NULL,
	[MF300] [varchar](10) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_CMSMF] PRIMARY KEY CLUSTERED ([MF001]) ON [PRIMARY]
) ON [PRIMARY]
GO
