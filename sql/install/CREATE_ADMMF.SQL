/* 使用者權限單頭 */
CREATE TABLE [dbo].[ADMMF] (
	[MF001] [varchar](10) NOT NULL,
	[MF002] [varchar](20) NULL,
	[MF003] [varchar](40) NULL,
	[MF004] [varchar](10) NULL,
	[MF005] [varchar](1) NULL,
	[MF006] [varchar](8) NULL,
	[MF007] [varchar](6) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMF] PRIMARY KEY CLUSTERED ([MF001]) ON [PRIMARY]
) ON [PRIMARY]
GO
